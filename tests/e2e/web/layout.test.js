// The layout on phones of several sizes, with real touches: every button a
// finger can reach lies inside the screen and is at least 44 points on a
// side, on the home screen and in play, before and after the phone is turned
// sideways (where a card asks to turn it back and the game waits) and back.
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
];

// Every tappable button inside the screen and 44 points or more each way.
function checkButtons(s, what) {
  const [w, h] = s.screen;
  const min = (44 * s.dpi) / 96 - 0.5;
  assert.ok(s.buttons.length > 0, `${what}: no button to check`);
  for (const b of s.buttons) {
    const [x, y, bw, bh] = b.rect;
    const where = `${what}: ${b.name} at ${b.rect.map((v) => v.toFixed(0))} on ${w}x${h}`;
    assert.ok(x >= -0.5 && y >= -0.5 && x + bw <= w + 0.5 && y + bh <= h + 0.5, `${where} is not inside the screen`);
    assert.ok(bw >= min && bh >= min, `${where} is smaller than 44 points (${min.toFixed(0)} px)`);
  }
}

async function settle(page, ms = 1200) {
  await page.waitForTimeout(ms);
  return lib.debugState(page);
}

async function onePhone(browser, server, phone, problems) {
  const context = await lib.phoneContext(browser, phone);
  const page = await context.newPage();
  page.on('pageerror', (e) => problems.push(`${phone.name}: page error: ${e.message}`));
  const shot = (step) => page.screenshot({ path: path.join(SHOTS, `layout-${phone.name}-${step}.png`) });
  try {
    // The game's own controls, without the house ad banner: that strip is still
    // 110 reference units tall, under 44 points on a phone (an open point).
    await page.goto(server.url + '?ads=none');
    await lib.started(page);
    let s = await lib.waitForState(page, 'the starters', (st) => st.state === 'Home' && st.buttons.some((b) => b.name === 'Starter0'));
    s = await settle(page);
    checkButtons(s, `${phone.name} home`);
    await shot('1-home');

    await lib.tapButton(page, 'Starter0');
    await lib.waitForState(page, 'the starter to join', (st) => st.monsters_owned === 1);
    await lib.tapButton(page, 'Play');
    await lib.waitForState(page, 'play with the HUD', (st) => st.state === 'Playing' && st.buttons.some((b) => b.name === 'Settings'));
    s = await settle(page);
    checkButtons(s, `${phone.name} playing`);
    await shot('2-playing');

    // Sideways: the card covers every button and the game's clock stands still.
    await page.setViewportSize({ width: phone.height, height: phone.width });
    s = await lib.waitForState(page, 'the landscape screen', (st) => st.screen[0] > st.screen[1]);
    s = await settle(page, 800);
    assert.deepStrictEqual(s.buttons.map((b) => b.name), [], `${phone.name} landscape: buttons show beside the card`);
    const t0 = s.sim_seconds;
    s = await settle(page, 1000);
    assert.strictEqual(s.sim_seconds, t0, `${phone.name} landscape: the game ran on behind the card`);
    await shot('3-landscape');

    // And back upright: the HUD in place again and the game running.
    await page.setViewportSize({ width: phone.width, height: phone.height });
    await lib.waitForState(page, 'portrait again', (st) => st.screen[1] > st.screen[0] && st.buttons.some((b) => b.name === 'Settings'));
    s = await settle(page);
    assert.ok(s.sim_seconds > t0, `${phone.name}: the game did not carry on after turning back`);
    checkButtons(s, `${phone.name} turned back`);
    await shot('4-upright-again');
    console.log(`${phone.name}: ${s.buttons.length} buttons fit, screen ${s.screen.join('x')}`);
  } finally {
    await context.close();
  }
}

lib.runTest('web layout e2e', async (browser, server, problems) => {
  for (const phone of PHONES) await onePhone(browser, server, phone, problems);
});
