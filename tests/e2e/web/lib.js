// What the browser test and the web size benchmark share: a static server for
// the built site, headless Chromium from the system, a phone-shaped context,
// and the module's debug query.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const { execFileSync } = require('child_process');
const { chromium } = require('playwright-core');

const ROOT = path.resolve(__dirname, '../../..');
// CF_WEB_SITE points the test or the benchmark at another build of the site.
const SITE = process.env.CF_WEB_SITE ? path.resolve(process.env.CF_WEB_SITE) : path.join(ROOT, 'build/web/site');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
};

// Serves dir on 127.0.0.1 on a free port. Resolves to { url, close, requests }
// where requests lists every path asked for (to tell network from cache).
function serve(dir = SITE) {
  const requests = [];
  const server = http.createServer((req, res) => {
    const rel = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    requests.push(rel);
    const file = path.join(dir, rel.endsWith('/') ? rel + 'index.html' : rel);
    if (!file.startsWith(dir + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.readFile(file, (err, body) => {
      if (err) {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, {
        'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
        'Content-Length': body.length,
        'Cache-Control': 'no-cache',
      });
      res.end(body);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      resolve({ url: `http://127.0.0.1:${port}/`, requests, close: () => new Promise((r) => server.close(r)) });
    });
  });
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch (_) {
      // try the next name
    }
  }
  throw new Error('no chromium on PATH (Debian package chromium)');
}

// Headless Chromium with WebGL2 through SwiftShader and sound that waits for a
// gesture, as on a phone. Playwright adds --no-sandbox itself unless the
// sandbox is asked for, which it is except as root (where Chromium refuses it).
function launch() {
  const asRoot = typeof process.getuid === 'function' && process.getuid() === 0;
  return chromium.launch({
    executablePath: findChromium(),
    headless: true,
    chromiumSandbox: !asRoot,
    args: [
      '--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync',
      '--use-gl=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
      '--autoplay-policy=user-gesture-required',
    ],
  });
}

const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

// A touch phone's context: the default phone, or { width, height, dpr }.
function phoneContext(browser, phone) {
  const shape = phone
    ? { viewport: { width: phone.width, height: phone.height }, deviceScaleFactor: phone.dpr, hasTouch: true, isMobile: true }
    : PHONE;
  return browser.newContext({ ...shape, serviceWorkers: 'allow' });
}

// A touch phone's page with every page error collected: a fresh context (the
// default phone, or opts.phone's { width, height, dpr }), its page and a
// DevTools session for raw touches. Unless opts.open is false the page opens
// the site with opts.query and waits for the home screen (state: what the
// game reported then). opts.init: [fn, arg] runs in the page before its own
// scripts, at every load; opts.label starts each error line.
async function phonePage(browser, server, opts = {}) {
  const context = await phoneContext(browser, opts.phone);
  if (opts.init) await context.addInitScript(...opts.init);
  const page = await context.newPage();
  const prefix = opts.label ? `${opts.label}: ` : '';
  page.on('pageerror', (e) => opts.problems.push(`${prefix}page error: ${e.message}`));
  const cdp = await context.newCDPSession(page);
  let state = null;
  if (opts.open !== false) {
    await page.goto(server.url + (opts.query || ''));
    state = await started(page);
  }
  return { context, page, cdp, state };
}

// The canvas's size in CSS pixels, where touches land.
function canvasSize(page) {
  return page.$eval('#canvas', (el) => {
    const r = el.getBoundingClientRect();
    return { w: r.width, h: r.height };
  });
}

// The module's debug query (the game's summary and the host's extras), or null before the module runs.
function debugState(page) {
  return page.evaluate(() => {
    if (typeof Module === 'undefined' || !Module.calledRun) return null;
    return Module.debugState();
  });
}

// Waits until pred(state) holds; fails with the last state seen.
async function waitForState(page, what, pred, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  let last = null;
  while (Date.now() < end) {
    last = await debugState(page);
    if (last && pred(last)) return last;
    await page.waitForTimeout(100);
  }
  throw new Error(`timed out waiting for ${what}; last state: ${JSON.stringify(last)}`);
}

// Screen pixels (drawing buffer, origin bottom left) to page CSS pixels, from
// the canvas as the browser lays it out: what a finger on that spot touches.
async function toClient(page, p) {
  const c = await page.$eval('#canvas', (el) => {
    const r = el.getBoundingClientRect();
    return { left: r.left, top: r.top, w: r.width, h: r.height, pw: el.width, ph: el.height };
  });
  return { x: c.left + (p.x * c.w) / c.pw, y: c.top + ((c.ph - p.y) * c.h) / c.ph };
}

async function tapButton(page, name) {
  const s = await waitForState(page, `button ${name}`, (st) => st.buttons.some((b) => b.name === name && b.interactable));
  const b = s.buttons.find((x) => x.name === name);
  const at = await toClient(page, b);
  await page.touchscreen.tap(at.x, at.y);
}

// Waits for the module's first frame, then for the home screen's own buttons
// (the ad banner may be up before them).
async function started(page) {
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.firstFrame, null, { timeout: 30000 });
  return waitForState(page, 'the home screen', (s) => s.state === 'Home' && s.buttons.some((b) => b.name !== 'Banner'));
}

// A new player's first steps from the home screen: the starter tapped and
// joined, then Play, until ready(state) holds on the first map.
async function pickAndPlay(page, starter = 'Starter0', ready = (st) => st.state === 'Playing' && st.avatar) {
  await tapButton(page, starter);
  await waitForState(page, 'the starter to join', (st) => st.monsters_owned === 1);
  await tapButton(page, 'Play');
  return waitForState(page, 'play on a map', ready);
}

// One finger down at from, moved in steps to to, held there, then lifted:
// raw touch events through the DevTools protocol, as a thumb would send them.
async function drag(page, cdp, from, to, holdMs) {
  const point = (p) => [{ x: p.x, y: p.y, id: 1, radiusX: 8, radiusY: 8, force: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(from) });
  const steps = 8;
  for (let i = 1; i <= steps; i++) {
    const p = { x: from.x + ((to.x - from.x) * i) / steps, y: from.y + ((to.y - from.y) * i) / steps };
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(p) });
    await page.waitForTimeout(40);
  }
  // Small wiggles keep the finger "moving" for any layer that wants fresh events.
  const end = Date.now() + holdMs;
  let k = 0;
  while (Date.now() < end) {
    await page.waitForTimeout(100);
    const p = { x: to.x + (k++ % 2 ? 0.5 : -0.5), y: to.y };
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(p) });
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

// Where the browser tests put their screenshots.
const SHOTS = path.join(ROOT, 'build/e2e/web');

// Runs one browser test file: serves the site, launches Chromium, runs
// body(browser, server, problems), closes both, and fails (exit 1) on an
// error or on any problem the body collected. name starts its last line.
function runTest(name, body) {
  const main = async () => {
    fs.mkdirSync(SHOTS, { recursive: true });
    const server = await serve();
    const browser = await launch();
    const problems = [];
    try {
      await body(browser, server, problems);
    } finally {
      await browser.close();
      await server.close();
    }
    if (problems.length) throw new Error(problems.join('\n'));
    console.log(`${name}: ok, screenshots in ${path.relative(ROOT, SHOTS)}`);
  };
  main().catch((e) => {
    console.error(`${name} FAILED: ` + ((e && e.stack) || e));
    process.exit(1);
  });
}

// Back to free walking through whatever a wild monster that caught the
// avatar left: the fight, the capture (the screen tapped to judge the cursor,
// or declined), the win or lose screen and an ad after it.
async function backToFreeWalk(page, timeoutMs = 120000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const s = await debugState(page);
    const has = (name) => s.buttons.some((b) => b.name === name && b.interactable);
    if (s.game_mode === 'Free' && !s.ad_showing && !['Next', 'Retry', 'Close'].some(has)) return s;
    if (Date.now() > end) throw new Error('never back to free walking; last state: ' + JSON.stringify(s));
    const button = ['Next', 'Retry', 'NoThank', 'Close'].find(has);
    if (button) {
      await tapButton(page, button);
    } else if (s.capture && s.capture.aiming) {
      const css = await canvasSize(page);
      await page.touchscreen.tap(css.w * 0.5, css.h * 0.45);
    }
    await page.waitForTimeout(800);
  }
}

// Free walking on the map with ready(state) true (the HUD in place, say).
// Standing still on a slow page, a roaming monster may catch the avatar: that
// fight (and whatever follows it) is played out first.
async function onTheMap(page, what, ready = () => true, timeoutMs = 120000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const s = await debugState(page);
    // A win or lose screen, or the ad after it, may still be up in free walking.
    const after = (st) => st.ad_showing || st.buttons.some((b) => ['Next', 'Retry'].includes(b.name) && b.interactable);
    if (s && s.game_mode === 'Free' && !after(s) && ready(s)) return s;
    if (s && (['Battle', 'Loose', 'Trainer'].includes(s.game_mode) || after(s))) {
      console.log(`${what}: a fight (${s.game_mode}) came first; played out`);
      await backToFreeWalk(page);
    }
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}; last state: ${JSON.stringify(s)}`);
    await page.waitForTimeout(200);
  }
}

// Taps a HUD button from free walking and waits until shown(state) holds.
// When a roaming monster's fight starts between the look and the tap (the
// button goes, or the tap lands in the fight), that fight is played out and
// the button tapped again. ready(state): what else the map must show first.
async function openFromMap(page, what, button, shown, ready = () => true) {
  const offered = (st) => ready(st) && st.buttons.some((b) => b.name === button && b.interactable);
  for (let tries = 1; ; tries++) {
    const before = await onTheMap(page, `the map before ${what}`, offered);
    const tapped = await tapButton(page, button).then(() => true, () => false);
    const fought = (st) => st.battles_started > before.battles_started;
    const s = tapped ? await waitForState(page, `${what} (or a fight)`, (st) => fought(st) || shown(st)) : await debugState(page);
    if (!fought(s)) {
      if (tapped) return s;
      throw new Error(`${what}: ${button} could not be tapped; last state: ${JSON.stringify(s)}`);
    }
    if (tries >= 3) throw new Error(`${what}: a fight came first ${tries} times`);
    console.log(`${what}: a fight came first; played out, ${button} tapped again`);
  }
}

module.exports = {
  ROOT, SITE, SHOTS, serve, launch, phoneContext, phonePage, PHONE, debugState, waitForState, findChromium, toClient,
  tapButton, canvasSize, started, pickAndPlay, drag, runTest, backToFreeWalk, onTheMap, openFromMap,
};
