// The README's picture of the page: build-web/kestora.html in headless chromium at the menu,
// saved as docs/kestora-in-a-browser.png.
//   node bench/web/page_picture.mjs [--page build-web/kestora.html] [--out docs/kestora-in-a-browser.png]
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const option = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : fallback;
};
const page = path.resolve(option('--page', path.join(root, 'build-web', 'kestora.html')));
const out = path.resolve(option('--out', path.join(root, 'docs', 'kestora-in-a-browser.png')));

const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--disable-dev-shm-usage'],
});
try {
  const tab = await browser.newPage();
  await tab.setViewport({ width: 960, height: 600 });
  await tab.goto(pathToFileURL(page).href);
  await tab.evaluate(() => kestora.whenWait(1));
  // Past the title and the introduction to the menu.
  for (const key of [' ', ' ']) {
    await tab.evaluate(async (k) => { const n = kestora.waits; kestora.type(k); await kestora.whenWait(n + 1); }, key);
  }
  // The terminal's cursor blinks: the picture waits for a moment where it is shown.
  await new Promise((resolve) => setTimeout(resolve, 300));
  await tab.screenshot({ path: out });
} finally {
  await browser.close();
}
