// The layout on phones of several sizes, with real touches and the house ads:
// every button a finger can reach lies inside the screen and is at least 44
// points on a side, on the home screen, in play and in each full-screen menu
// (team, register, store, badges, settings), before and after the phone is
// turned sideways (where a card asks to turn it back and the game waits) and
// back, all inside the safe area; the ad banner lies over none of them and
// steps aside for the menus; on a notched phone nothing reaches into the notch
// or onto the home bar.
// Run through tests/e2e/web/run; screenshots go to build/e2e/web/layout-*.png.
'use strict';
const assert = require('assert');
const path = require('path');
const lib = require('./lib');

const { SHOTS } = lib;
const PHONES = [
  { name: '390x844@3', width: 390, height: 844, dpr: 3 },
  { name: '320x568@2', width: 320, height: 568, dpr: 2 },
  { name: '768x1024@2', width: 768, height: 1024, dpr: 2 },
  // A notched phone: the page's safe-area insets (here forced through the
  // page's --cf-safe-* stand-ins) keep the gear and the HUD out of the notch
  // and the banner above the home bar.
  { name: 'notch-390x844@3', width: 390, height: 844, dpr: 3, insets: { top: 47, bottom: 34 } },
  // Drawn at the full pixel ratio, as ?fullres asks (others are held at 2x).
  { name: 'fullres-390x844@3', width: 390, height: 844, dpr: 3, query: '&fullres' },
];

// Drawing-buffer pixels per CSS pixel the page should pick for a phone.
const drawRatio = (phone) => ((phone.query || '').includes('fullres') ? phone.dpr : Math.min(phone.dpr, 2));

const overlap = (a, b) => a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3];

// Full-screen backdrops that close their panel: backgrounds, which run to the
// screen's edges.
const BACKDROPS = ['BlackBG'];

// Every tappable button inside the screen's safe area (the map's and every
// full-screen menu's) and 44 points or more each way; the named ones there to
// tap (a covered button is not tappable); none under the house ad banner.
// With slidAway, buttons whose middle is off the screen (the HUD slid out
// beside a menu) are left out: no finger reaches them.
function checkButtons(s, what, expected = [], {slidAway = false} = {}) {
  const [w, h] = s.screen;
  const [il, ib, ir, it] = s.safe_insets || [0, 0, 0, 0];
  const min = (44 * s.dpi) / 96 - 0.5;
  assert.ok(s.buttons.length > 0, `${what}: no button to check`);
  for (const b of s.buttons) {
    if (BACKDROPS.includes(b.name)) continue;
    if (slidAway && (b.x < 0 || b.y < 0 || b.x > w || b.y > h)) continue;
    const [x, y, bw, bh] = b.rect;
    const where = `${what}: ${b.name} at ${b.rect.map((v) => v.toFixed(0))} on ${w}x${h}`;
    assert.ok(x >= il - 0.5 && y >= ib - 0.5 && x + bw <= w - ir + 0.5 && y + bh <= h - it + 0.5,
      `${where} is not inside the screen's safe area (insets ${s.safe_insets})`);
    assert.ok(bw >= min && bh >= min, `${where} is smaller than 44 points (${min.toFixed(0)} px)`);
  }
  const names = s.buttons.map((b) => b.name);
  for (const name of expected) assert.ok(names.includes(name), `${what}: ${name} cannot be tapped; buttons ${names}`);
  const banner = s.buttons.find((b) => b.name === 'Banner');
  if (banner) {
    for (const b of s.buttons) {
      if (b !== banner) assert.ok(!overlap(b.rect, banner.rect), `${what}: the banner lies over ${b.name}`);
    }
  }
  return banner;
}

// Waits until the named button stands still (a menu's slide has ended).
async function restingOn(page, name, what) {
  let last = null;
  for (let i = 0; i < 60; i++) {
    const s = await lib.waitForState(page, what, (st) => st.buttons.some((b) => b.name === name));
    const rect = JSON.stringify(s.buttons.find((b) => b.name === name).rect);
    if (rect === last) return s;
    last = rect;
    await page.waitForTimeout(300);
  }
  throw new Error(`${what}: ${name} never came to rest`);
}

// The full-screen menus the HUD opens, each by touch, and what closes them.
const MENUS = [
  {opener: 'Team', closer: 'Back'},
  {opener: 'Register', closer: 'Back'},
  {opener: 'Store', closer: 'Back'},
  {opener: 'BadgesButton', closer: 'Back'},
  {opener: 'Settings', closer: 'Close'},
];

// Back on the map with the HUD in and the banner up (a fight a roaming
// monster starts while the test stands still is played out first).
const hudAndBanner = (hud) => (st) => st.buttons.some((b) => b.name === 'Banner') &&
  hud.every((n) => st.buttons.some((b) => b.name === n && b.rect[0] >= 0 && b.rect[0] + b.rect[2] <= st.screen[0]));
function onTheMap(page, what, hud) {
  return lib.onTheMap(page, what, hudAndBanner(hud));
}

// Opens a menu from the HUD, once the HUD is in and the banner up.
function openFromHud(page, what, opener, shown, hud) {
  return lib.openFromMap(page, what, opener, shown, hudAndBanner(hud));
}

async function settle(page, ms = 1200) {
  await page.waitForTimeout(ms);
  return lib.debugState(page);
}

// Sets the page's safe-area stand-ins before its own scripts read them.
function forceInsets(i) {
  const set = () => {
    for (const side of ['top', 'right', 'bottom', 'left']) document.documentElement.style.setProperty(`--cf-safe-${side}`, `${i[side] || 0}px`);
  };
  if (document.documentElement) set();
  document.addEventListener('DOMContentLoaded', set);
}

async function onePhone(browser, server, phone, problems) {
  // With the house ads, as players get them: the banner strip at the foot.
  const { context, page } = await lib.phonePage(browser, server, {
    phone, query: '?ads=house' + (phone.query || ''), init: phone.insets && [forceInsets, phone.insets],
    label: phone.name, problems });
  const shot = (step) => page.screenshot({ path: path.join(SHOTS, `layout-${phone.name}-${step}.png`) });
  try {
    let s = await lib.waitForState(page, 'the starters', (st) => st.state === 'Home' && st.buttons.some((b) => b.name === 'Starter0'));
    s = await settle(page);
    // The game draws and lays out at the page's drawing ratio, dpi included.
    const k = drawRatio(phone);
    assert.ok(Math.abs(s.screen[0] - phone.width * k) <= 2 && Math.abs(s.screen[1] - phone.height * k) <= 2 &&
      s.dpi === 96 * k, `${phone.name}: screen ${s.screen} at ${s.dpi} dpi is not drawn at ${k}x`);
    checkButtons(s, `${phone.name} home`);
    await shot('1-home');

    await lib.pickAndPlay(page, 'Starter0', (st) => st.state === 'Playing' && st.buttons.some((b) => b.name === 'Settings'));
    const hud = ['Settings', 'BadgesButton', 'Team', 'Register', 'Store'];
    await settle(page);
    s = await onTheMap(page, 'play with the HUD', hud);
    assert.ok(checkButtons(s, `${phone.name} playing`, hud), `${phone.name} playing: no house banner`);
    await shot('2-playing');
    if (phone.insets) {
      // The insets reached the game, and the top controls hang below the notch.
      const want = [0, phone.insets.bottom, 0, phone.insets.top].map((v) => v * drawRatio(phone));
      assert.deepStrictEqual(s.safe_insets.map((v) => Math.round(v)), want, `${phone.name}: the game did not get the page's insets`);
      const gear = s.buttons.find((b) => b.name === 'Settings');
      const top = s.screen[1] - want[3];
      assert.ok(gear.rect[1] + gear.rect[3] <= top + 0.5, `${phone.name}: the gear reaches into the notch: ${gear.rect}`);
      const banner = s.buttons.find((b) => b.name === 'Banner');
      assert.ok(banner.rect[1] >= want[1] - 0.5, `${phone.name}: the banner lies on the home bar: ${banner.rect}`);
      await shot('2n-notch');
    }

    // A full-screen menu reaches down to the bottom edge: the banner steps
    // aside while it is open, and comes back on the map.
    // The menu slides up on game time: wait until its Back has arrived.
    s = await openFromHud(page, 'the team menu', 'Team', (st) => st.buttons.some((b) => b.name === 'Back' && b.rect[1] >= 0), hud);
    s = await settle(page, 600);
    assert.ok(
        !checkButtons(s, `${phone.name} team menu`, ['Back']), `${phone.name}: the banner stays over the team menu`);
    await shot('2b-team-menu');
    await lib.tapButton(page, 'Back');
    // The HUD slides back in on game time (a slow page runs few frames a second).
    s = await onTheMap(page, 'the map again', hud);

    // Every full-screen menu, opened by touch: its controls keep to the safe
    // area (clear of a notch and the home bar) once its slide has ended.
    for (const m of MENUS) {
      await openFromHud(page, `the ${m.opener} menu`, m.opener, (st) => st.buttons.some((b) => b.name === m.closer), hud);
      s = await restingOn(page, m.closer, `${phone.name} ${m.opener} menu`);
      assert.ok(
          !checkButtons(s, `${phone.name} ${m.opener} menu`, [m.closer], {slidAway: true}),
          `${phone.name}: the banner stays over the ${m.opener} menu`);
      await shot(`2c-${m.opener.toLowerCase()}-menu`);
      await lib.tapButton(page, m.closer);
      s = await onTheMap(page, 'the map again', hud);
    }

    await onTheMap(page, 'the map before turning sideways', hud);
    // Sideways: the card covers every button and the game's clock stands still.
    await page.setViewportSize({ width: phone.height, height: phone.width });
    s = await lib.waitForState(page, 'the landscape screen', (st) => st.screen[0] > st.screen[1]);
    s = await settle(page, 800);
    // (A control hung below the short landscape screen's foot is out of a finger's reach.)
    const reachable = s.buttons.filter((b) => b.x >= 0 && b.y >= 0 && b.x <= s.screen[0] && b.y <= s.screen[1]);
    assert.deepStrictEqual(reachable.map((b) => b.name), [], `${phone.name} landscape: buttons show beside the card`);
    const t0 = s.sim_seconds;
    s = await settle(page, 1000);
    assert.strictEqual(s.sim_seconds, t0, `${phone.name} landscape: the game ran on behind the card`);
    await shot('3-landscape');

    // And back upright: the HUD in place again and the game running.
    await page.setViewportSize({ width: phone.width, height: phone.height });
    await lib.waitForState(page, 'portrait again', (st) => st.screen[1] > st.screen[0]);
    await settle(page);
    s = await onTheMap(page, 'the HUD upright again', hud);
    assert.ok(s.sim_seconds > t0, `${phone.name}: the game did not carry on after turning back`);
    assert.ok(checkButtons(s, `${phone.name} turned back`, hud), `${phone.name} turned back: no house banner`);
    await shot('4-upright-again');
    console.log(`${phone.name}: ${s.buttons.length} buttons fit, screen ${s.screen.join('x')}`);
  } finally {
    await context.close();
  }
}

lib.runTest('web layout e2e', async (browser, server, problems) => {
  for (const phone of PHONES) await onePhone(browser, server, phone, problems);
});
