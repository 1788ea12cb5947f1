// The capture in the browser, by touch on a phone-sized page: hunt a wild
// monster with the joystick, watch a house rewarded ad for a big potion during
// the fight (and open the privacy page from it), throw a berry at the beaten
// monster and tap the screen to catch it; it is still ours after a reload.
// Screenshots of the capture panel and of the house ads join the others.
'use strict';
const assert = require('assert');
const path = require('path');
const lib = require('./lib');

const has = (s, name) => s.buttons.some((b) => b.name === name && b.interactable);

async function run(browser, server, problems) {
  const { tapButton, drag, started, SHOTS: shots } = lib;
  const { context, page, cdp } = await lib.phonePage(browser, server, { query: '?ads=house', problems });
  const first = await lib.pickAndPlay(page);
  assert.strictEqual(first.berries, 3, 'a new game starts with three berries');
  const css = await lib.canvasSize(page);
  const stick = { x: css.w * 0.5, y: css.h * 0.72 };

  // Hunt until a beaten monster is offered for capture.
  let s;
  let sawRewarded = false;
  let lastHeal = 0;
  const aim = { x: css.w * 0.5, y: css.h * 0.42 };
  const throwAimed = () => drag(page, cdp, aim, { x: aim.x, y: aim.y - 6 }, 300);
  // On a slow page the starter loses many fights before one is won: six minutes of hunting.
  const end = Date.now() + 360000;
  for (;;) {
    s = await lib.debugState(page);
    if (s.capture && s.capture.aiming && has(s, 'BaieCapture')) break;
    assert.ok(Date.now() < end, 'no capture offered in time; last state: ' + JSON.stringify(s));
    const fighting = s.battles_started > s.battles_won + s.battles_lost;
    // A full-screen ad covers the rest; each tap gets a moment to land
    // (the page runs few frames a second), so the next look is fresh.
    const tapped = async (name) => { await tapButton(page, name); await page.waitForTimeout(800); };
    if (has(s, 'Close')) { await tapped('Close'); continue; }
    if (has(s, 'Retry')) { await tapped('Retry'); continue; }
    if (has(s, 'Next')) { await tapped('Next'); continue; }
    // On a slow page a joystick drag meant for the hunt can land just as a
    // capture opens and spend its one judging tap: give that one up and hunt on.
    if (has(s, 'NoThank')) { await tapped('NoThank'); continue; }
    if (fighting) {
      if (!sawRewarded && has(s, 'RewardHeal')) {
        if (!(await tapButton(page, 'RewardHeal').then(() => true, () => false))) continue;
        // On a slow machine the fight may end before the tap lands; then the
        // next fight offers the potion again.
        const opened = await lib.waitForState(page, 'the house rewarded ad or the end of the fight',
          (st) => has(st, 'Privacy') || st.battles_started === st.battles_won + st.battles_lost);
        if (!has(opened, 'Privacy')) { console.log('the fight ended before the rewarded ad opened; trying the next one'); continue; }
        sawRewarded = true;
        await page.screenshot({ path: path.join(shots, '7-house-rewarded.png') });
        // The privacy page opens in a tab of its own.
        const popup = context.waitForEvent('page');
        await tapButton(page, 'Privacy');
        const privacy = await popup;
        await privacy.waitForLoadState();
        assert.ok(privacy.url().endsWith('/privacy.html'), 'the privacy action opened ' + privacy.url());
        assert.ok(/privacy/i.test(await privacy.title()), 'the privacy page has no title');
        await privacy.close();
        // Watched to its end, it pays: the reward buttons go.
        await lib.waitForState(page, 'the end of the ad', (st) => st.ad_showing && st.ad_showing.reward, 30000);
        await tapButton(page, 'Close');
        const paid = await lib.waitForState(page, 'the reward', (st) => !has(st, 'Privacy'));
        assert.ok(!has(paid, 'RewardHeal') && paid.ads_shown.rewarded === 1, 'the watched ad did not pay: ' + JSON.stringify(paid));
        // The big potion it paid is aimed: a short flick throws it at the team.
        await throwAimed();
        continue;
      }
      // A person heals the team now and then: the starter alone can lose
      // to a meadow monster when nothing helps it.
      if (has(s, 'Heal') && Date.now() - lastHeal > 2500) {
        lastHeal = Date.now();
        // The fight may end between the look and the tap: then there is nothing to throw.
        const tapped = await tapButton(page, 'Heal').then(() => true, () => false);
        if (!tapped) continue;
        await page.waitForTimeout(300);
        await throwAimed();
        continue;
      }
      await page.waitForTimeout(300);
      continue;
    }
    if (!s.nearest_wild) { await page.waitForTimeout(300); continue; }
    // Screen up is world +z, right is +x.
    const dx = s.nearest_wild[0] - s.avatar[0], dz = s.nearest_wild[2] - s.avatar[2];
    const len = Math.hypot(dx, dz) || 1;
    await drag(page, cdp, stick, { x: stick.x + (dx / len) * 55, y: stick.y - (dz / len) * 55 }, 700);
  }
  assert.ok(sawRewarded, 'no fight offered the rewarded big potion');

  // The capture panel: the berry button shows the three berries.
  await page.screenshot({ path: path.join(shots, '6-capture.png') });
  // A stray tap may already have caught one on the way: count from here.
  const ownedBefore = s.monsters_owned, capturesBefore = s.captures_made, berriesBefore = s.berries;
  await tapButton(page, 'BaieCapture');
  s = await lib.waitForState(page, 'the berry to open the window', (st) => st.capture && st.capture.window > 0.999);
  assert.strictEqual(s.berries, berriesBefore - 1);
  // A tap anywhere off the buttons stops the cursor: inside the whole bar.
  await page.touchscreen.tap(css.w * 0.5, css.h * 0.45);
  s = await lib.waitForState(page, 'the win screen after the capture', (st) => has(st, 'Next'), 15000);
  assert.strictEqual(s.monsters_owned, ownedBefore + 1, 'the capture did not join: ' + JSON.stringify(s));
  assert.strictEqual(s.captures_made, capturesBefore + 1);
  // An earlier fight of the hunt may have shown one already: count from here.
  const adsBefore = s.ads_shown.interstitial;
  await tapButton(page, 'Next');
  // After a long enough fight the next screen comes with a house interstitial.
  const ad = await lib.waitForState(page, 'an interstitial', (st) => has(st, 'Privacy') || st.ads_shown.interstitial > adsBefore, 3000).catch(() => null);
  if (ad && ad.ads_shown.interstitial > adsBefore) {
    await page.screenshot({ path: path.join(shots, '8-house-interstitial.png') });
    await lib.waitForState(page, 'the interstitial close button', (st) => has(st, 'Close'), 8000);
    await tapButton(page, 'Close');
  } else {
    console.log('no interstitial after the capture (the pacing interval had not passed)');
  }

  // Still ours after a reload.
  await page.reload();
  s = await started(page);
  assert.strictEqual(s.monsters_owned, ownedBefore + 1, 'the captured monster was lost on reload');
  const roster = await page.evaluate(() => localStorage.getItem('critterfield.MONSTERS1'));
  assert.strictEqual((roster.match(/"monsterID"/g) || []).length, ownedBefore + 1, 'the store does not hold the capture: ' + roster);
  console.log(`captured by taps: roster ${roster}`);
  await context.close();
}

module.exports = { run };
