// The web build's weight and start: the files (raw and as stored FILE.br /
// FILE.gz), the bytes a first visit transfers from the server the game ships
// (scripts/web host), the time from navigation to the first frame the browser
// has shown (the next animation frame's start after the game issued its first),
// and the WebAssembly memory then, over cold loads in headless Chromium on
// loopback. Run through bench/web_size, which builds the site first.
// CF_WEB_BASE=DIR adds another build's site, measured in turn with this one;
// CF_WEB_FULLRES=1 adds this build drawn at the full pixel ratio (?fullres)
// to the loads taken in turn; CF_WEB_MEMORY=1 adds the memory once the first map is drawn, with and
// without the CPU copies of meshes.
'use strict';
const fs = require('fs');
const path = require('path');
const { spawn } = require('child_process');
const lib = require('../tests/e2e/web/lib');

const RUNS = Number(process.env.RUNS || 9);
const kb = (n) => (n / 1024).toFixed(1).padStart(8) + ' KB';
const mb = (n) => (n / (1024 * 1024)).toFixed(1) + ' MB';
const median = (xs) => {
  const v = [...xs].sort((a, b) => a - b);
  return v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
};
const spread = (xs, digits = 0) =>
  `median ${median(xs).toFixed(digits)}, min ${Math.min(...xs).toFixed(digits)}, max ${Math.max(...xs).toFixed(digits)}`;

// The shipped server on a free port, serving the site in dir (this build's by
// default); resolves to its address once it listens.
function shippedServer(dir = lib.SITE) {
  return new Promise((resolve, reject) => {
    const child = spawn(path.join(lib.ROOT, 'scripts/web'), ['host', '0', dir], { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/http:\/\/127\.0\.0\.1:\d+\//);
      if (m) resolve({ url: m[0], close: async () => child.kill() });
    });
    child.once('exit', (code) => reject(new Error(`scripts/web host exited (${code})`)));
  });
}

function sizes() {
  const rows = [];
  const size = (f) => (fs.existsSync(f) ? fs.statSync(f).size : undefined);
  for (const f of fs.readdirSync(lib.SITE).sort()) {
    if (/\.(br|gz)$/.test(f)) continue;
    const file = path.join(lib.SITE, f);
    rows.push({ f, raw: size(file), br: size(file + '.br'), gz: size(file + '.gz') });
  }
  return rows;
}

// One cold load: a first visit (fresh profile, no offline cache) of url, and
// its figures once the first frame has been shown; then, with settle, the
// memory once the first map has been built and drawn for a while.
async function coldLoad(browser, url, settle) {
  const context = await browser.newContext({ ...lib.PHONE, serviceWorkers: 'block' });
  try {
    const page = await context.newPage();
    // Shown: the start of the animation frame after the one that issued the
    // game's first frame (the time the browser hands every callback of that
    // frame, whatever runs before ours), by which the first has been presented.
    await page.addInitScript(() => {
      window.cfFirstFrame = () => requestAnimationFrame((t) => {
        window.cfShownMs = t;
      });
    });
    await page.goto(url);
    await page.waitForFunction(() => typeof Module !== 'undefined' && Module.firstFrame && window.cfShownMs, null,
                               { timeout: 30000 });
    const out = await page.evaluate(() => {
      const at = (name) => (performance.getEntriesByName(name)[0] || {}).startTime;
      const resources = performance.getEntriesByType('resource');
      const wasm = resources.find((r) => r.name.endsWith('.wasm'));
      const nav = performance.getEntriesByType('navigation')[0];
      const transferred = resources.reduce((a, r) => a + (r.transferSize || 0), nav ? nav.transferSize || 0 : 0);
      return {
        ...Module.firstFrame,
        shown: window.cfShownMs,
        transferred,
        downloaded: wasm ? wasm.responseEnd : undefined,
        early: at('cf-early-context'), runtime: at('cf-runtime-ready'), loop: at('cf-loop-start'), renderer: at('cf-renderer-ready'),
      };
    });
    if (settle) {
      // Into the first map, which the home screen hides: a starter, Play,
      // then 60 frames of the map drawn.
      await lib.tapButton(page, 'Starter0');
      await lib.waitForState(page, 'the starter', (st) => st.monsters_owned === 1, 60000);
      await lib.tapButton(page, 'Play');
      const playing = await lib.waitForState(page, 'play on a map', (st) => st.state === 'Playing' && st.avatar, 60000);
      await lib.waitForState(page, '60 frames on the map', (st) => st.drawn_frames >= playing.drawn_frames + 60, 120000);
      out.settled = await page.evaluate(() => {
        const m = Module._cf_memory_json ? JSON.parse(Module.ccall('cf_memory_json', 'string', [], [])) : {};
        return { memory: HEAP8.length, heapInUse: m.heap_in_use, heapHighWater: m.heap_high_water };
      });
    }
    return out;
  } finally {
    await context.close();
  }
}

// RUNS cold loads of each site, taken in turn (a, b, a, b, ...) so that both
// see the same machine load.
async function firstFrames(sites, settle, runs = RUNS) {
  const servers = [];
  const browser = await lib.launch();
  const out = sites.map(() => []);
  try {
    for (const s of sites) servers.push(await shippedServer(s.dir));
    for (let i = 0; i < runs; i++)
      for (let k = 0; k < sites.length; k++) out[k].push(await coldLoad(browser, servers[k].url + (sites[k].query || ''), settle));
  } finally {
    await browser.close();
    for (const s of servers) await s.close();
  }
  return out;
}

function report(label, frames) {
  console.log(`${label}:`);
  console.log(`  transferred ${spread(frames.map((f) => f.transferred / 1024), 1)} KB (page, module, data, icons)`);
  console.log(`  first shown frame ${spread(frames.map((f) => f.shown))} ms; issued ${spread(frames.map((f) => f.ms))} ms`);
  const step = (k) => median(frames.map((f) => f[k])).toFixed(0).padStart(6) + ' ms';
  const early = frames.every((f) => f.early !== undefined) ? `context made ${step('early')}, ` : '';
  console.log(`  ${early}module downloaded ${step('downloaded')}, runtime ready ${step('runtime')}, game booted ${step('loop')}, ` +
    `renderer ready ${step('renderer')}, first frame issued ${step('ms')}, shown ${step('shown')} (medians, from navigation)`);
  console.log(`  at the first frame: memory ${mb(median(frames.map((f) => f.memoryBytes)))}, ` +
    `allocated by the game ${mb(median(frames.map((f) => f.mallocBytes)))}`);
  const settled = frames.map((f) => f.settled).filter(Boolean);
  if (settled.length) {
    const m = (k) => (settled.every((x) => x[k] !== undefined) ? mb(median(settled.map((x) => x[k]))) : '-');
    console.log(`  map drawn: memory ${m('memory')}, heap high-water ${m('heapHighWater')}, ` +
      `in use ${m('heapInUse')} (medians)`);
  }
}

(async () => {
  const rows = sizes();
  const game = rows.filter((r) => /^critterfield\.(wasm|js|data)$/.test(r.f));
  const opt = (n) => (n === undefined ? '       -   ' : kb(n));
  console.log('web site files (build/web/site): raw, stored .br, stored .gz');
  for (const r of rows) console.log(`  ${r.f.padEnd(22)} ${kb(r.raw)} ${opt(r.br)} ${opt(r.gz)}`);
  const sum = (xs, k) => xs.reduce((a, r) => a + (r[k] === undefined ? r.raw : r[k]), 0);
  console.log(`  ${'game (wasm+js+data)'.padEnd(22)} ${kb(sum(game, 'raw'))} ${kb(sum(game, 'br'))} ${kb(sum(game, 'gz'))}`);

  // CF_WEB_BASE=DIR: another build's site (saved from build/web/site) measured
  // in the same run, load for load in turn with this one.
  // CF_WEB_MEMORY=1: also the memory once the first map is drawn (MEMORY_RUNS
  // loads, 3 unless told), for this build as it ships and with ?keepmeshes
  // (the CPU copies of meshes kept).
  const sites = [{ label: 'this build', dir: lib.SITE }];
  if (process.env.CF_WEB_FULLRES === '1') sites.push({ label: 'this build with ?fullres', dir: lib.SITE, query: '?fullres' });
  if (process.env.CF_WEB_BASE) sites.unshift({ label: `base ${process.env.CF_WEB_BASE}`, dir: path.resolve(process.env.CF_WEB_BASE) });
  const memory = process.env.CF_WEB_MEMORY === '1';
  const frames = await firstFrames(sites, false);
  console.log(`cold loads: ${RUNS} of each, in turn, 390x844 at DPR 3 (drawn at 2x unless ?fullres), SwiftShader, ` +
    `loopback, served by scripts/web host; load average ${require('os').loadavg().map((l) => l.toFixed(1)).join(' ')}`);
  sites.forEach((s, k) => report(s.label, frames[k]));
  if (process.env.CF_WEB_BASE) {
    const a = median(frames[0].map((f) => f.shown)), b = median(frames[1].map((f) => f.shown));
    console.log(`first shown frame, this build over the base: ${(b / a).toFixed(2)}x (medians ${b.toFixed(0)} / ${a.toFixed(0)} ms)`);
  }
  if (memory) {
    const pair = [{ label: 'memory, this build', dir: lib.SITE, query: '?ads=none' },
      { label: 'memory, this build with ?keepmeshes', dir: lib.SITE, query: '?ads=none&keepmeshes' }];
    const runs = Number(process.env.MEMORY_RUNS || 3);
    const settled = await firstFrames(pair, true, runs);
    console.log(`first map drawn for 60 frames after Starter0 and Play, ${runs} loads of each, in turn:`);
    pair.forEach((s, k) => report(s.label, settled[k]));
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
