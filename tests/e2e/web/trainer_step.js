// A trainer's challenge on the phone page: the avatar is steered with the
// joystick into an ordinary trainer's sight, the trainer walks up to it and
// the touch starts the fight in the trainer's arena. Screenshots of both.
'use strict';
const assert = require('assert');
const path = require('path');
const lib = require('./lib');

const SIGHT = 4.5;

// Taps through what a wild monster met on the way leaves: a win or lose
// screen, or the capture offer (declined, or the berry thrown and the cursor
// stopped when the give-up button is not up yet).
async function dismissScreens(page, s) {
  const has = (name) => s.buttons.some((b) => b.name === name && b.interactable);
  for (const name of ['Next', 'Retry', 'NoThank', 'Close']) {
    if (has(name)) {
      await lib.tapButton(page, name);
      await page.waitForTimeout(1500);
      return true;
    }
  }
  if (s.capture && s.capture.aiming && has('BaieCapture')) {
    await lib.tapButton(page, 'BaieCapture');
    await lib.waitForState(page, 'the berry to open the window', (st) => !st.capture || st.capture.window > 0.999, 15000);
    const css = await lib.canvasSize(page);
    await page.touchscreen.tap(css.w * 0.5, css.h * 0.45);
    await page.waitForTimeout(1500);
    return true;
  }
  return false;
}

async function challenge(page, cdp) {
  const css = await lib.canvasSize(page);
  const from = { x: css.w * 0.5, y: css.h * 0.75 };
  let s = await lib.debugState(page);
  assert.ok(s.nearest_trainer, 'no trainer on the map: ' + JSON.stringify(s));
  let spotted = null;
  // While a drag runs, look often: the walk up takes about a second.
  const watch = async () => {
    const st = await lib.debugState(page);
    if (st && st.game_mode === 'Trainer' && !spotted) {
      spotted = st;
      await page.screenshot({ path: path.join(lib.SHOTS, '6-trainer-spotted.png') });
    }
    return st;
  };
  // Short drags towards a point just inside the sight.
  // A budget of time, not of tries: on a slow machine a wild fight on the way
  // takes many looks.
  const end = Date.now() + 240000;
  for (let i = 0; i < 400 && Date.now() < end && !spotted && !s.trainer_fight; i++) {
    if (await dismissScreens(page, s)) {
      s = await lib.debugState(page);
      continue;
    }
    if (s.game_mode !== 'Free') {
      await page.waitForTimeout(300);
      s = await watch();
      continue;
    }
    const t = s.nearest_trainer;
    const dx = t[0] - s.avatar[0];
    const dz = t[2] + SIGHT - 1.5 - s.avatar[2];
    const len = Math.hypot(dx, dz) || 1;
    // Screen right is world +x, screen up world +z.
    const to = { x: from.x + (dx / len) * 55, y: from.y - (dz / len) * 55 };
    let done = false;
    const dragging = lib.drag(page, cdp, from, to, Math.min(900, 150 + len * 120)).then(() => { done = true; });
    while (!done) {
      s = (await watch()) || s;
      await page.waitForTimeout(80);
    }
    await dragging;
    s = await watch();
  }
  assert.ok(spotted || s.trainer_fight, 'the trainer never spotted the avatar: ' + JSON.stringify(s));
  // The walk up and the touch: the fight starts; the arena fades in and everyone is placed.
  s = await lib.waitForState(page, 'the trainer fight', (st) => st.trainer_fight && st.game_mode === 'Battle', 30000);
  await page.waitForTimeout(3500);
  s = await lib.debugState(page);
  await page.screenshot({ path: path.join(lib.SHOTS, '7-trainer-fight.png') });
  assert.ok(s.trainer_fight, 'the trainer fight ended at once: ' + JSON.stringify(s));
  // The arena's avatar marker, 3 behind the middle of the meadow's trainer zone.
  const off = Math.hypot(s.avatar[0] - 0, s.avatar[2] + 28);
  console.log(`trainer challenge: spotted ${spotted ? 'at ' + spotted.avatar.map((v) => v.toFixed(1)) : 'between looks'}, ` +
    `avatar ${off.toFixed(2)} from its arena marker`);
  assert.ok(off < 1, 'the avatar was not placed in the arena: ' + JSON.stringify(s.avatar));
}

module.exports = { challenge };
