// Smoke check of a web build in headless Chromium (needs Debian's chromium and
// npm's playwright-core). Serve the build folder, then:
//   node apps/render_demo/web_check.js http://127.0.0.1:8000/index.html?app=render_demo out.png
// It fails when the page shows an error line, when frames do not advance, or
// when the canvas is not at the device pixel ratio; it prints the module's
// debug state and saves a screenshot.
const { chromium } = require('playwright-core');

(async () => {
  const [url, shot = 'web_check.png'] = process.argv.slice(2);
  if (!url) {
    console.error('usage: node web_check.js URL [screenshot.png]');
    process.exit(2);
  }
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--use-gl=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', '--no-sandbox'],
  });
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  page.on('pageerror', (e) => console.log('page error:', e.message));
  await page.goto(url);
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.calledRun, null, { timeout: 30000 });
  const first = await page.evaluate(() => Module.debugState());
  await page.waitForTimeout(2000);
  const box = await page.$eval('#canvas', (c) => { const r = c.getBoundingClientRect(); return { x: r.left, y: r.top, w: r.width, h: r.height, pw: c.width, ph: c.height }; });
  await page.touchscreen.tap(box.x + box.w / 2, box.y + box.h / 2);
  await page.waitForTimeout(500);
  const state = await page.evaluate(() => Module.debugState());
  const error = await page.$eval('#error', (e) => (e.style.display === 'block' ? e.textContent : ''));
  await page.screenshot({ path: shot });
  await browser.close();

  console.log('state:', JSON.stringify(state));
  const problems = [];
  if (error) problems.push('error line: ' + error);
  if (!(state.frames > (first.frames || 0))) problems.push('frames did not advance');
  if (Math.abs(box.pw - box.w * 2) > 2 || Math.abs(box.ph - box.h * 2) > 2) problems.push(`canvas ${box.pw}x${box.ph} is not at the pixel ratio of ${box.w}x${box.h}`);
  if (problems.length) {
    console.log('FAILED:\n  ' + problems.join('\n  '));
    process.exit(1);
  }
  console.log('ok, screenshot in ' + shot);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
