// The web build's weight and start: the download (module, script, data; raw
// and gzip -9), the time from navigation to the first drawn frame in headless
// Chromium on loopback, and the WebAssembly memory at that frame. Run through
// bench/web_size, which builds the site first.
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const lib = require('../tests/e2e/web/lib');

const RUNS = Number(process.env.RUNS || 5);
const kb = (n) => (n / 1024).toFixed(1).padStart(8) + ' KB';
const mb = (n) => (n / (1024 * 1024)).toFixed(1) + ' MB';
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

function sizes() {
  const rows = [];
  for (const f of fs.readdirSync(lib.SITE).sort()) {
    const body = fs.readFileSync(path.join(lib.SITE, f));
    rows.push({ f, raw: body.length, gz: zlib.gzipSync(body, { level: 9 }).length });
  }
  return rows;
}

async function firstFrames() {
  const server = await lib.serve();
  const browser = await lib.launch();
  const out = [];
  try {
    for (let i = 0; i < RUNS; i++) {
      // A first visit each time: fresh profile, no offline cache.
      const context = await browser.newContext({ ...lib.PHONE, serviceWorkers: 'block' });
      const page = await context.newPage();
      await page.goto(server.url);
      await page.waitForFunction(() => typeof Module !== 'undefined' && Module.firstFrame, null, { timeout: 30000 });
      out.push(await page.evaluate(() => {
        const at = (name) => (performance.getEntriesByName(name)[0] || {}).startTime;
        const wasm = performance.getEntriesByType('resource').find((r) => r.name.endsWith('.wasm'));
        return {
          ...Module.firstFrame,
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
  console.log('web download (build/web/site)');
  for (const r of rows) console.log(`  ${r.f.padEnd(22)} ${kb(r.raw)} raw ${kb(r.gz)} gzip`);
  const sum = (xs, k) => xs.reduce((a, r) => a + r[k], 0);
  console.log(`  ${'game (wasm+js+data)'.padEnd(22)} ${kb(sum(game, 'raw'))} raw ${kb(sum(game, 'gz'))} gzip`);
  console.log(`  ${'whole site'.padEnd(22)} ${kb(sum(rows, 'raw'))} raw ${kb(sum(rows, 'gz'))} gzip`);

  const frames = await firstFrames();
  const ms = frames.map((f) => f.ms);
  console.log(`first drawn frame (${RUNS} cold loads, 390x844 at DPR 3, SwiftShader, loopback)`);
  console.log(`  median ${median(ms).toFixed(0)} ms, min ${Math.min(...ms).toFixed(0)} ms, max ${Math.max(...ms).toFixed(0)} ms`);
  const step = (k) => median(frames.map((f) => f[k])).toFixed(0).padStart(6) + ' ms';
  console.log(`  module downloaded ${step('downloaded')}, runtime ready ${step('runtime')}, game booted ${step('loop')}, ` +
    `renderer ready ${step('renderer')}, first frame ${step('ms')} (medians, from navigation)`);
  console.log('WebAssembly memory at the first frame');
  console.log(`  memory ${mb(median(frames.map((f) => f.memoryBytes)))}, allocated by the game ${mb(median(frames.map((f) => f.mallocBytes)))}`);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
