// The world seen from each map's four corners in the web page (?visit= takes
// a fresh game there): every picture is drawn, and its upper part is ground,
// trees and hedges rather than empty sky. Screenshots go to
// build/e2e/web/corner-MapN-<corner>.png.
'use strict';
const assert = require('assert');
const path = require('path');
const lib = require('./lib');

// Just inside the walkable square, as the native corner pictures.
const EDGE = 30;
const CORNERS = [['sw', -EDGE, -EDGE], ['se', EDGE, -EDGE], ['nw', -EDGE, EDGE], ['ne', EDGE, EDGE]];
// Of the picture's upper third, at most this share of its rows may be empty
// sky from side to side (fog turns far snow nearly the sky's colour, so single
// pixels of it say little; a band of sky across the top is what the void looks like).
const MAX_SKY_ROWS = 0.1;

// The share of the upper third's pixels near the sky colour, the share of its
// rows that are nearly all sky, and the number of distinct colours (a blank
// frame has a handful); the browser decodes the screenshot.
function measure(page, png, sky) {
  return page.evaluate(async ({ b64, sky }) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const rows = Math.floor(img.height / 3);
    const px = g.getImageData(0, 0, img.width, rows).data;
    const target = sky.map((v) => Math.round(v * 255));
    let skyish = 0, skyRows = 0;
    const colours = new Set();
    for (let y = 0; y < rows; y++) {
      let inRow = 0;
      for (let x = 0; x < img.width; x++) {
        const i = (y * img.width + x) * 4;
        const d = Math.abs(px[i] - target[0]) + Math.abs(px[i + 1] - target[1]) + Math.abs(px[i + 2] - target[2]);
        if (d <= 12) inRow++;
        if (colours.size < 5000) colours.add((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]);
      }
      skyish += inRow;
      if (inRow >= 0.95 * img.width) skyRows++;
    }
    return { sky: skyish / (rows * img.width), skyRows: skyRows / rows, colours: colours.size };
  }, { b64: png.toString('base64'), sky });
}

// One corner's picture once the camera has settled there, or null when a
// roaming monster caught the avatar first (the fight moves it to an arena).
async function cornerShot(page, server, map, name, x, z) {
  const where = `Map${map} ${name}`;
  await page.goto(`${server.url}?ads=none&visit=Map${map}:${x}:${z}`);
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.firstFrame, null, { timeout: 30000 });
  const fight = (st) => ['Battle', 'Loose', 'Trainer'].includes(st.game_mode);
  const at = (st) => !fight(st) && st.avatar && Math.hypot(st.avatar[0] - x, st.avatar[2] - z) < 2;
  const arrived = await lib.waitForState(page, `${where}: the avatar at the corner`, (st) => st.state === 'Playing' &&
    st.active_scene === `Map${map}` && st.avatar && (at(st) || fight(st)), 40000);
  if (!at(arrived)) return null;
  // The camera settles behind the avatar and the map's dressing arrives.
  await page.waitForTimeout(2500);
  const s = await lib.debugState(page);
  const png = await page.screenshot({ path: path.join(lib.SHOTS, `corner-Map${map}-${name}.png`) });
  return at(s) ? { s, png } : null;
}

async function corners(browser, server, problems) {
  const { context, page } = await lib.phonePage(browser, server, {
    phone: { width: 390, height: 844, dpr: 2 }, open: false, label: 'corners', problems });
  const results = [];
  try {
    for (let map = 0; map < 5; map++) {
      for (const [name, x, z] of CORNERS) {
        const where = `Map${map} ${name}`;
        // A fight is no picture of the corner: a fresh visit tries again.
        let shot = null;
        for (let tries = 0; !shot; tries++) {
          assert.ok(tries < 3, `${where}: a wild monster caught the avatar at every visit`);
          shot = await cornerShot(page, server, map, name, x, z);
          if (!shot) console.log(`${where}: a wild monster caught the avatar; visiting again`);
        }
        const m = await measure(page, shot.png, shot.s.sky);
        const pct = (v) => `${(v * 100).toFixed(0)}%`;
        results.push(`${where} ${pct(m.sky)}/${pct(m.skyRows)}`);
        assert.ok(m.colours >= 32, `${where}: the picture looks blank (${m.colours} colours)`);
        assert.ok(m.skyRows <= MAX_SKY_ROWS, `${where}: ${pct(m.skyRows)} of the upper third's rows are empty sky`);
      }
    }
  } finally {
    console.log('web corners (upper third: sky-coloured pixels / rows of sky): ' + results.join(', '));
    await context.close();
  }
}

module.exports = { corners };
