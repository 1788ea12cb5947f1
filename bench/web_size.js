// The web build's weight and start: the files (raw and as stored FILE.br /
// FILE.gz), the bytes a first visit transfers from the server the game ships
// (scripts/web host), the time from navigation to the first frame the browser
// has shown (the next animation frame's start after the game issued its first),
// and the WebAssembly memory then, over cold loads in headless Chromium on
// loopback. Run through bench/web_size, which builds the site first.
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
const spread = (xs) => `median ${median(xs).toFixed(0)}, min ${Math.min(...xs).toFixed(0)}, max ${Math.max(...xs).toFixed(0)}`;

// The shipped server, on a free port; resolves to its address once it listens.
function shippedServer() {
  return new Promise((resolve, reject) => {
    const child = spawn(path.join(lib.ROOT, 'scripts/web'), ['host', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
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

async function firstFrames() {
  const server = await shippedServer();
  const browser = await lib.launch();
  const out = [];
  try {
    for (let i = 0; i < RUNS; i++) {
      // A first visit each time: fresh profile, no offline cache.
      const context = await browser.newContext({ ...lib.PHONE, serviceWorkers: 'block' });
      const page = await context.newPage();
      // Shown: the start of the animation frame after the one that issued the
      // game's first frame (the time the browser hands every callback of that
      // frame, whatever runs before ours), by which the first has been presented.
      await page.addInitScript(() => {
        window.cfFirstFrame = () => requestAnimationFrame((t) => {
          window.cfShownMs = t;
        });
      });
      await page.goto(server.url);
      await page.waitForFunction(() => typeof Module !== 'undefined' && Module.firstFrame && window.cfShownMs, null,
                                 { timeout: 30000 });
      out.push(await page.evaluate(() => {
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
          runtime: at('cf-runtime-ready'), loop: at('cf-loop-start'), renderer: at('cf-renderer-ready'),
        };
      }));
      await context.close();
    }
  } finally {
    await browser.close();
    await server.close();
  }
  return out;
}

(async () => {
  const rows = sizes();
  const game = rows.filter((r) => /^critterfield\.(wasm|js|data)$/.test(r.f));
  const opt = (n) => (n === undefined ? '       -   ' : kb(n));
  console.log('web site files (build/web/site): raw, stored .br, stored .gz');
  for (const r of rows) console.log(`  ${r.f.padEnd(22)} ${kb(r.raw)} ${opt(r.br)} ${opt(r.gz)}`);
  const sum = (xs, k) => xs.reduce((a, r) => a + (r[k] === undefined ? r.raw : r[k]), 0);
  console.log(`  ${'game (wasm+js+data)'.padEnd(22)} ${kb(sum(game, 'raw'))} ${kb(sum(game, 'br'))} ${kb(sum(game, 'gz'))}`);

  const frames = await firstFrames();
  console.log(`cold loads: ${RUNS}, 390x844 at DPR 3, SwiftShader, loopback, served by scripts/web host`);
  console.log(`  transferred ${spread(frames.map((f) => f.transferred / 1024))} KB (page, module, data, icons)`);
  console.log(`  first shown frame ${spread(frames.map((f) => f.shown))} ms; issued ${spread(frames.map((f) => f.ms))} ms`);
  const step = (k) => median(frames.map((f) => f[k])).toFixed(0).padStart(6) + ' ms';
  console.log(`  module downloaded ${step('downloaded')}, runtime ready ${step('runtime')}, game booted ${step('loop')}, ` +
    `renderer ready ${step('renderer')}, first frame issued ${step('ms')}, shown ${step('shown')} (medians, from navigation)`);
  console.log('WebAssembly memory at the first frame');
  console.log(`  memory ${mb(median(frames.map((f) => f.memoryBytes)))}, allocated by the game ${mb(median(frames.map((f) => f.mallocBytes)))}`);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
