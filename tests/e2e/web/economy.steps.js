// The settings panel and the store on the phone: French from the language
// flag changes the home screen's texts, music switched off stays off after a
// reload, and the in-game store hands out an entry. Called from play.test.js.
'use strict';
const assert = require('assert');
const path = require('path');
const lib = require('./lib');

const label = (s, name) => (s.buttons.find((b) => b.name === name) || {}).label;

async function economySteps(page) {
  const { tapButton, started, SHOTS: shots } = lib;
  let s = await lib.waitForState(page, 'the Play button', (st) => st.buttons.some((b) => b.name === 'Play'));
  assert.strictEqual(label(s, 'Play'), 'Play');
  assert.strictEqual(s.settings.language, 'en');

  // -- Settings from home: the language flag, then music off.
  await tapButton(page, 'Settings');
  s = await lib.waitForState(page, 'the settings panel', (st) => st.buttons.some((b) => b.name === 'Lang'));
  assert.ok(s.buttons.some((b) => b.name === 'SoundMusic'), 'no music switch: ' + JSON.stringify(s.buttons));
  await tapButton(page, 'Lang');
  s = await lib.waitForState(page, 'French', (st) => st.settings.language === 'fr');
  assert.strictEqual(label(s, 'DataPrivacy'), 'Confidentialité', 'the panel did not switch to French');
  await tapButton(page, 'SoundMusic');
  s = await lib.waitForState(page, 'music off', (st) => st.settings.music === false);
  await page.screenshot({ path: path.join(shots, '6-settings-fr.png') });
  await tapButton(page, 'Close');
  s = await lib.waitForState(page, 'home in French', (st) => label(st, 'Play') === 'Jouer');

  // -- A reload keeps both.
  await page.reload();
  await started(page);
  s = await lib.waitForState(page, 'the Play button', (st) => st.buttons.some((b) => b.name === 'Play'));
  assert.strictEqual(s.settings.music, false, 'music came back on after a reload');
  assert.strictEqual(s.settings.language, 'fr');
  assert.strictEqual(label(s, 'Play'), 'Jouer', 'the home screen is not French after a reload');
  await page.screenshot({ path: path.join(shots, '7-home-fr.png') });

  // -- The store, from the in-game screen (after any fight a roaming monster starts first).
  await tapButton(page, 'Play');
  await lib.waitForState(page, 'playing', (st) => st.state === 'Playing');
  s = await lib.openFromMap(page, 'the store', 'Store', (st) => st.buttons.some((b) => b.name === 'Take' && b.interactable));
  const claims = s.store_claims;
  await page.waitForTimeout(900);  // the menu slides in
  await page.screenshot({ path: path.join(shots, '8-store.png') });
  await tapButton(page, 'Take');
  await lib.waitForState(page, 'an entry taken', (st) => st.store_claims === claims + 1);
  await tapButton(page, 'Back');
  await lib.waitForState(page, 'back in game', (st) => st.buttons.some((b) => b.name === 'Store'));
}

module.exports = { economySteps };
