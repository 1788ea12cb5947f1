// The collection screens in the browser, by real touches on a phone: a staged
// collection of five, the team menu opened from the HUD, a storage monster
// dragged into the team, a candy dragged onto a monster, the menu closed and
// the new follower walking, and the register with a species' detail.
'use strict';
const assert = require('assert');
const path = require('path');
const lib = require('./lib');

const ROSTER = [[0, 9], [2, 6], [4, 7], [6, 8], [12, 5]];

async function run(browser, server, problems) {
  const shots = lib.SHOTS;
  const { context, page, cdp } = await lib.phonePage(browser, server, { problems });
  // The store as the game writes it: int "1:", text "3:".
  await page.evaluate((roster) => {
    const records = roster.map(([id, lvl]) => ({ monsterID: id, monsterLvl: lvl, monsterExperience: 0.0, isSuperEvolve: false }));
    localStorage.setItem('critterfield.MONSTERS1', '3:' + JSON.stringify(records).replace(/"monsterExperience":0/g, '"monsterExperience":0.0'));
    localStorage.setItem('critterfield.HISTORIQUEMONSTERS1', '3:' + JSON.stringify(roster.map((r) => r[0])));
    localStorage.setItem('critterfield.FIRSTLAUNCH1', '1:0');
    localStorage.setItem('critterfield.ITEMCANDYPEX1', '1:2');
  }, ROSTER);
  await page.reload();
  await lib.started(page);
  await lib.tapButton(page, 'Play');
  let s = await lib.waitForState(page, 'a team of three', (st) => st.state === 'Playing' && st.followers.length === 3);
  assert.deepStrictEqual(s.follower_ids, [0, 2, 4]);
  await page.waitForTimeout(1500);

  // -- The team menu: three team slots, two in storage, slid up into view.
  await lib.openFromMap(page, 'the team menu', 'Team', (st) => st.team_menu && st.team_menu.length === 5);
  await page.waitForTimeout(1500);
  s = await lib.debugState(page);
  const slot = (i) => s.team_menu.find((x) => x.index === i);
  await page.screenshot({ path: path.join(shots, '6-team-menu.png') });

  // A storage slot dragged onto the first team slot: the two records swap.
  await lib.drag(page, cdp, await lib.toClient(page, slot(3)), await lib.toClient(page, slot(0)), 400);
  s = await lib.waitForState(page, 'the swap', (st) => st.roster[0][0] === 6 && st.roster[3][0] === 0);
  assert.deepStrictEqual(s.roster.map((r) => r[0]), [6, 2, 4, 0, 12]);

  // The candy dragged onto the second team slot: one level, one candy less.
  const candy = s.buttons.find((b) => b.name === 'Candy');
  assert.ok(candy, 'no candy button with two candies: ' + JSON.stringify(s.buttons.map((b) => b.name)));
  await lib.drag(page, cdp, await lib.toClient(page, candy), await lib.toClient(page, slot(1)), 400);
  s = await lib.waitForState(page, 'the candy', (st) => st.candies_used === 1);
  assert.strictEqual(s.roster[1][1], 7, 'the candy gave no level');
  await page.screenshot({ path: path.join(shots, '7-team-menu-swapped.png') });

  // Closing walks the new team: the monster from storage follows the avatar.
  await lib.tapButton(page, 'Back');
  s = await lib.waitForState(page, 'the new team', (st) => !st.team_menu && st.follower_ids[0] === 6);
  await page.waitForTimeout(1200);
  const before = await lib.debugState(page);
  const dims = await lib.canvasSize(page);
  const from = { x: dims.w * 0.5, y: dims.h * 0.75 };
  await lib.drag(page, cdp, from, { x: from.x, y: from.y - 55 }, 1000);
  await page.waitForTimeout(2000);
  const after = await lib.debugState(page);
  const d = (a, b) => Math.hypot(a[0] - b[0], a[2] - b[2]);
  console.log(`new follower ${after.follower_ids[0]} moved ${d(before.followers[0], after.followers[0]).toFixed(2)}`);
  assert.ok(d(before.followers[0], after.followers[0]) > 1, 'the new follower did not walk after the avatar');

  // -- The register: owned species in colour, a species' detail with its preview.
  // (A wild monster may have caught the avatar on that walk.)
  await lib.openFromMap(page, 'the register', 'Register', (st) => st.buttons.some((b) => b.name === 'Species0'));
  await page.waitForTimeout(1500);
  await page.screenshot({ path: path.join(shots, '8-register.png') });
  await lib.tapButton(page, 'Species0');
  await page.waitForTimeout(2000);
  await page.screenshot({ path: path.join(shots, '9-register-detail.png') });
  await lib.tapButton(page, 'Back');
  await page.waitForTimeout(1200);
  await lib.tapButton(page, 'Back');
  await lib.waitForState(page, 'free play again', (st) => !st.buttons.some((b) => b.name === 'Species0'));

  // -- Everything is kept across a reload.
  await page.reload();
  await lib.started(page);
  s = await lib.debugState(page);
  // (A monster caught on the walk joins at the end.)
  assert.deepStrictEqual(s.roster.slice(0, 5).map((r) => r[0]), [6, 2, 4, 0, 12], 'the new order was not kept');
  assert.strictEqual(s.roster[1][1], 7, 'the candy level was not kept');

  // -- An evolution: the last candy takes the level-9 Sproutle in storage to
  // its evolution level, Evolve asks for the house rewarded ad, and watched to
  // its end the ad starts the cinematic.
  await lib.tapButton(page, 'Play');
  await lib.waitForState(page, 'playing again', (st) => st.state === 'Playing' && st.followers.length === 3);
  await page.waitForTimeout(1500);
  s = await lib.openFromMap(page, 'the team menu again', 'Team', (st) => st.team_menu && st.team_menu.length === 5);
  await page.waitForTimeout(1500);
  s = await lib.debugState(page);
  const sprout = s.team_menu.find((x) => x.index === 3);
  const lastCandy = s.buttons.find((b) => b.name === 'Candy');
  assert.ok(lastCandy, 'the last candy is not offered');
  await lib.drag(page, cdp, await lib.toClient(page, lastCandy), await lib.toClient(page, sprout), 400);
  s = await lib.waitForState(page, 'the evolve button', (st) => st.roster[3][1] === 10 && st.buttons.some((b) => b.name === 'Evolve'));
  await lib.tapButton(page, 'Evolve');
  await lib.waitForState(page, 'the rewarded ad', (st) => st.buttons.some((b) => b.name === 'Privacy'));
  await page.waitForTimeout(5600);
  await lib.tapButton(page, 'Close');
  s = await lib.waitForState(page, 'the evolution', (st) => st.evolutions === 1, 8000);
  assert.strictEqual(s.roster[3][0], 1, 'the record did not become the evolved species');
  await page.waitForTimeout(2500);
  await page.screenshot({ path: path.join(shots, '10-evolution.png') });
  await lib.waitForState(page, 'the team menu after the cinematic', (st) => st.team_menu && st.team_menu.length === 5, 15000);
  await page.reload();
  await lib.started(page);
  s = await lib.debugState(page);
  assert.strictEqual(s.roster[3][0], 1, 'the evolution was not kept');
  assert.ok(s.species_discovered >= 6, 'the evolved form is not in the history');
  await context.close();
}

module.exports = { run };
