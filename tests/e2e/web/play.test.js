// The web build on a phone-shaped headless Chromium, played with real touch
// events: pick a starter, play, walk with the joystick, and come back later.
// Run through tests/e2e/web/run (which builds the site first).
'use strict';
const assert = require('assert');
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const lib = require('./lib');
const { economySteps } = require('./economy.steps');

// The headless game that replays the browser's tape (the run script builds it).
const HEADLESS = process.env.CF_HEADLESS_BIN || path.join(lib.ROOT, 'build/headless/critterfield');
const STORE_PREFIX = 'critterfield.';

const { tapButton, started, drag, SHOTS } = lib;

const dist = (a, b) => Math.hypot(a[0] - b[0], a[2] - b[2]);

function storedValues(page) {
  return page.evaluate((prefix) => {
    const out = {};
    for (let i = 0; i < localStorage.length; i++) {
      const k = localStorage.key(i);
      if (k.startsWith(prefix)) out[k] = localStorage.getItem(k);
    }
    return out;
  }, STORE_PREFIX);
}

async function errorLine(page) {
  return page.$eval('#error', (e) => (e.style.display === 'block' ? e.textContent : ''));
}

// The tab going to the background and back, as a phone does when the player
// switches apps (headless tabs never hide by themselves).
function setHidden(page, hidden) {
  return page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// Fills the page's localStorage to the last byte with other keys, remembers
// everything stored (window.snapshot) and says whether a small write still fits.
function fillStorage(page) {
  return page.evaluate(() => {
    const chunk = 'x'.repeat(256 * 1024);
    let n = 0, size = chunk.length;
    for (;;) {
      try {
        localStorage.setItem('other.' + n, chunk.slice(0, size));
        n++;
      } catch (e) {
        if (size <= 8) break;
        size = Math.floor(size / 2);
      }
    }
    window.snapshot = {};
    for (const k of Object.keys(localStorage)) window.snapshot[k] = localStorage.getItem(k);
    try {
      localStorage.setItem('other.probe', 'xxxxxxxxxxxxxxxx');
      return { probe: 'stored' };
    } catch (e) {
      return { probe: e.name };
    }
  });
}

lib.runTest('web e2e', async (browser, server, problems) => {
  // -- A first visit: the page fills a portrait phone at its pixel ratio.
  // No ads here: in a slow browser a chance wild fight on the walk is followed by a house
  // interstitial that would cover the trainer's challenge; the ads have a step of their own.
  const { context, page, cdp, state: home } = await lib.phonePage(browser, server, { query: '?ads=none', problems });
  let s = home;
  const layout = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    return {
      w: r.width, h: r.height, pw: c.width, ph: c.height, dpr: devicePixelRatio, iw: innerWidth, ih: innerHeight,
      touchAction: getComputedStyle(c).touchAction,
      scrollable: document.scrollingElement.scrollHeight > innerHeight || document.scrollingElement.scrollWidth > innerWidth,
    };
  });
  assert.strictEqual(layout.dpr, 3);
  // A 3x phone is drawn at 2x (the page holds the drawing ratio at 2).
  assert.ok(Math.abs(layout.pw - layout.w * 2) <= 2 && Math.abs(layout.ph - layout.h * 2) <= 2,
    `canvas buffer ${layout.pw}x${layout.ph} is not 2x its ${layout.w}x${layout.h} CSS size`);
  assert.ok(layout.h >= layout.ih - 1 && layout.w >= layout.iw - 2, `canvas ${layout.w}x${layout.h} does not fill ${layout.iw}x${layout.ih}`);
  assert.deepStrictEqual(s.screen, [layout.pw, layout.ph], 'the game sees another screen size than the canvas');
  assert.strictEqual(layout.touchAction, 'none');
  assert.ok(!layout.scrollable, 'the page scrolls');
  assert.ok(s.buttons.some((b) => b.name === 'Starter0'), 'a first launch offers the starters: ' + JSON.stringify(s.buttons));
  assert.strictEqual(s.monsters_owned, 0);
  await page.screenshot({ path: path.join(SHOTS, '1-home.png') });

  // Sound waits for a gesture on phones; the first tap must wake it.
  const audioBefore = await page.evaluate(async () => {
    await Promise.all(cfAudioContexts.map((c) => c.suspend()));
    return cfAudioContexts.map((c) => c.state);
  });
  assert.ok(audioBefore.length >= 1 && audioBefore.every((st) => st === 'suspended'), 'no audio context: ' + audioBefore);

  // -- Pick a starter, then play.
  await tapButton(page, 'Starter1');
  s = await lib.waitForState(page, 'the starter to join', (st) => st.monsters_owned === 1);
  const audioAfter = await page.evaluate(() => cfAudioContexts.map((c) => c.state));
  assert.ok(audioAfter.every((st) => st === 'running'), 'sound did not resume on the first tap: ' + audioAfter);
  await tapButton(page, 'Play');
  s = await lib.waitForState(page, 'play on a map', (st) => st.state === 'Playing' && st.avatar && st.followers.length === 1);
  // Let the camera and the follower settle (riding out a fight that catches the avatar meanwhile).
  await page.waitForTimeout(1500);
  const before = await lib.onTheMap(page, 'the map before the walk', (st) => st.followers.length === 1);
  await page.screenshot({ path: path.join(SHOTS, '2-playing.png') });

  // Phones suspend sound again when the game goes to the background; the next touch brings it back.
  await page.evaluate(() => Promise.all(cfAudioContexts.map((c) => c.suspend())));

  // -- Walk: the floating joystick lives on the lower part of the screen.
  const from = { x: layout.w * 0.5, y: layout.h * 0.75 };
  const to = { x: from.x, y: from.y - 55 };
  await drag(page, cdp, from, to, 1000);
  const walked = await lib.debugState(page);
  const audioWalked = await page.evaluate(() => cfAudioContexts.map((c) => c.state));
  assert.ok(audioWalked.every((st) => st === 'running'), 'sound did not come back with the next touch: ' + audioWalked);
  const view = await page.evaluate(() => ({ x: scrollX, y: scrollY, scale: visualViewport ? visualViewport.scale : 1 }));
  assert.deepStrictEqual(view, { x: 0, y: 0, scale: 1 }, 'the drag scrolled or zoomed the page');
  await page.screenshot({ path: path.join(SHOTS, '3-walked.png') });
  // The follower catches up once the avatar stops.
  await page.waitForTimeout(2000);
  const after = await lib.debugState(page);
  const moved = dist(before.avatar, after.avatar);
  const followerMoved = dist(before.followers[0], after.followers[0]);
  const gapBefore = dist(before.avatar, before.followers[0]);
  const gapAfter = dist(after.avatar, after.followers[0]);
  // At a low frame rate a roaming wild monster may catch the avatar on the way: the fight then
  // puts the avatar 3 back and the follower 0.8 back from where it was caught (the arena's marks).
  const fight = after.battles_started > before.battles_started ? ', a wild monster caught it: fight' : '';
  console.log(`avatar walked ${moved.toFixed(2)} (z ${before.avatar[2].toFixed(2)} -> ${after.avatar[2].toFixed(2)}), ` +
    `follower moved ${followerMoved.toFixed(2)}, gap ${gapBefore.toFixed(2)} -> ${gapAfter.toFixed(2)}${fight}`, JSON.stringify([before.avatar, before.followers, walked.avatar, walked.followers, after.avatar, after.followers]));
  assert.ok(moved > 3.0, `the avatar did not walk: ${JSON.stringify(before.avatar)} -> ${JSON.stringify(after.avatar)}`);
  // Screen up is world +z.
  assert.ok(walked.avatar[2] > before.avatar[2] + 0.5, 'the avatar did not walk up the screen');
  assert.ok(followerMoved > 0.5 * moved, `the follower stayed behind: moved ${followerMoved} of ${moved}`);
  // Left behind, the gap would have grown by the whole walk.
  assert.ok(gapAfter < Math.max(gapBefore, 2.5) * 2 + 1, `the follower lost the avatar: gap ${gapBefore} -> ${gapAfter}`);

  // -- A trainer spots the avatar, walks up and challenges it.
  await require('./trainer_step').challenge(page, cdp);

  // -- Come back later: the starter is still ours, no starter choice again.
  // (A wild monster met on the way to the trainer may have been caught too.)
  const owned = (await lib.debugState(page)).monsters_owned;
  const stored = await storedValues(page);
  assert.ok(Object.keys(stored).length > 0, 'nothing in localStorage');
  await page.reload();
  s = await started(page);
  await lib.waitForState(page, 'the Play button', (st) => st.buttons.some((b) => b.name === 'Play'));
  s = await lib.debugState(page);
  assert.strictEqual(s.monsters_owned, owned, 'the collection changed on reload');
  assert.ok(!s.buttons.some((b) => b.name.startsWith('Starter')), 'the starter choice came back after a reload');
  await page.screenshot({ path: path.join(SHOTS, '4-reloaded.png') });
  await economySteps(page);

  // -- Installable, and offline: the service worker's cache starts the game without the network.
  await page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller, null, { timeout: 15000 });
  const install = await cdp.send('Page.getInstallabilityErrors');
  // Test contexts are private windows, where nothing installs; anything else is the page's fault.
  const installErrors = install.installabilityErrors.filter((e) => e.errorId !== 'in-incognito');
  assert.deepStrictEqual(installErrors, [], 'the page cannot be installed');
  const manifest = await cdp.send('Page.getAppManifest');
  assert.deepStrictEqual(manifest.errors, [], 'manifest errors');
  const served = server.requests.length;
  await context.setOffline(true);
  await page.reload();
  s = await started(page);
  assert.strictEqual(s.monsters_owned, owned);
  const fromNetwork = server.requests.slice(served).filter((r) => !r.endsWith('sw.js'));
  assert.deepStrictEqual(fromNetwork, [], 'offline start fetched from the server');
  await context.setOffline(false);

  await context.close();

  // -- A new player whose localStorage is full (other data of this site):
  // choosing the starter cannot be saved. The page says so, the game goes
  // on, and nothing stored before is touched. Once there is room again the
  // next save (leaving the tab) keeps the starter.
  const { context: context2, page: page2 } = await lib.phonePage(browser, server, { problems });
  await lib.waitForState(page2, 'the starters', (st) => st.buttons.some((b) => b.name === 'Starter0'));
  const filled = await fillStorage(page2);
  assert.strictEqual(filled.probe, 'QuotaExceededError', 'localStorage did not fill up');
  assert.strictEqual(await errorLine(page2), '', 'an error showed before the storage was full');
  await tapButton(page2, 'Starter0');
  s = await lib.waitForState(page2, 'the starter to join', (st) => st.monsters_owned === 1);
  await page2.waitForFunction(() => document.getElementById('error').style.display === 'block', null, { timeout: 5000 })
    .catch(() => {});
  const line = await errorLine(page2);
  console.log(`full localStorage: ${JSON.stringify(line.split('\n')[0])}`);
  assert.ok(/^Saving failed: the browser's storage for this page is full/.test(line), 'no quota error in the page: ' + JSON.stringify(line));
  assert.strictEqual(line.split('\n').length, 1, 'one full storage, one line: ' + JSON.stringify(line));
  const changed = await page2.evaluate(() =>
    Object.keys(window.snapshot).filter((k) => localStorage.getItem(k) !== window.snapshot[k]));
  assert.deepStrictEqual(changed, [], 'stored values changed or vanished while localStorage was full');
  await page2.screenshot({ path: path.join(SHOTS, '5-quota.png') });
  // The line leaves the game playable.
  await tapButton(page2, 'Play');
  await lib.waitForState(page2, 'play with a full storage', (st) => st.state === 'Playing');
  await page2.evaluate(() => { for (const k of Object.keys(localStorage)) if (k.startsWith('other.')) localStorage.removeItem(k); });
  await setHidden(page2, true);
  await setHidden(page2, false);
  await page2.reload();
  s = await started(page2);
  assert.strictEqual(s.monsters_owned, 1, 'the starter was not saved once there was room again');
  // Opening the game with a full storage: the saved progress is there and
  // the page says why nothing new will be kept.
  assert.strictEqual((await fillStorage(page2)).probe, 'QuotaExceededError');
  await page2.reload();
  s = await started(page2);
  assert.strictEqual(s.monsters_owned, 1, 'progress unreadable with a full storage');
  const fullLine = await errorLine(page2);
  assert.ok(/storage for this page is full/.test(fullLine) && /progress so far is kept/.test(fullLine),
    'a full storage at start is not explained: ' + JSON.stringify(fullLine));
  await context2.close();

  // -- A recorded session (?record): the corner link offers the tape, and
  // the tape replays headless to the state the page reports at that frame.
  const { context: context3, page: page3, cdp: cdp3 } = await lib.phonePage(browser, server, { query: '?record', problems });
  assert.ok(await page3.$eval('#tape', (e) => getComputedStyle(e).display !== 'none'), 'no tape link while recording');
  await lib.pickAndPlay(page3, 'Starter2', (st) => st.state === 'Playing' && st.avatar && st.followers.length === 1);
  await page3.waitForTimeout(800);
  await drag(page3, cdp3, from, { x: from.x + 30, y: from.y - 45 }, 700);
  await page3.waitForTimeout(300);
  // Both in one call: no frame runs between them.
  const rec = await page3.evaluate(() => ({ state: Module.debugState(), tape: critterfield.tape() }));
  const tapeFile = path.join(SHOTS, 'tape.json');
  fs.writeFileSync(tapeFile, rec.tape);
  const tape = JSON.parse(rec.tape);
  assert.strictEqual(tape.settings.frames, rec.state.frames, 'the tape and the page disagree on the frame');
  assert.ok(tape.events.length > 10 && tape.deltas.length === rec.state.frames, 'the tape lacks events or frame times');
  const download = page3.waitForEvent('download');
  const link = await page3.$eval('#tape', (e) => { const r = e.getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; });
  await page3.touchscreen.tap(link.x, link.y);
  const saved = JSON.parse(fs.readFileSync(await (await download).path(), 'utf8'));
  assert.ok(saved.settings.frames >= rec.state.frames && saved.seed === tape.seed, 'the downloaded tape is not this run');
  const replayed = JSON.parse(execFileSync(HEADLESS, ['--headless', '--replay', tapeFile, '--summary'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] }).trim().split('\n').pop());
  console.log(`recorded ${rec.state.frames} frames, ${tape.events.length} events; page ${rec.state.state_hash}, replay ${replayed.state_hash}`);
  assert.strictEqual(replayed.frames, rec.state.frames);
  assert.deepStrictEqual(replayed.avatar.map((v) => v.toFixed(2)), rec.state.avatar.map((v) => v.toFixed(2)), 'the replayed avatar stands elsewhere');
  assert.strictEqual(replayed.state_hash, rec.state.state_hash, 'the browser tape replays to another state');
  await context3.close();

  await require('./collection').run(browser, server, problems);

  // -- A damaged value in the browser's store: a roster in no known form after
  // the starter was chosen. It is kept aside as it was, and the starters come back.
  const { context: context4, page: page4 } = await lib.phonePage(browser, server, { problems });
  await page4.evaluate(() => {
    localStorage.setItem('critterfield.MONSTERS1', '9:[{"monsterID":4');
    localStorage.setItem('critterfield.FIRSTLAUNCH1', '1:0');
  });
  await page4.reload();
  await started(page4);
  await lib.waitForState(page4, 'the starters offered again', (st) => st.buttons.some((b) => b.name === 'Starter0'));
  const aside = await page4.evaluate(() => localStorage.getItem('critterfield.MONSTERS1.damaged'));
  assert.strictEqual(aside, '9:[{"monsterID":4', 'the damaged roster was not kept aside as it was');
  await context4.close();
  await require('./capture_steps').run(browser, server, problems);
  await require('./corners.step').corners(browser, server, problems);
});
