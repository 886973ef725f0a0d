// The browser page's figures, in Debian's headless chromium through puppeteer-core:
//   size      build-web/kestora.html, whole and gzip'd (level 9)
//   title     from navigation to the title screen drawn (the first key wait, once xterm.js has
//             taken its screen in), cold (a new browser profile) and again from the browser's
//             caches (the same page opened a second time), from file:// and from a static
//             server on 127.0.0.1
//   schedule  the 720-payment schedule on the screen only, twice in one page: the program's
//             time from the pause answer to the closing prompt's screen handed to xterm.js, and to that screen
//             drawn, against the terminal build's CPU time for the same (bench/web/
//             native_schedule.py, in a pseudo-terminal)
// Each is the median of RUNS runs. Goals: 320 KB gzip'd, the title within 0.5 s cold, the
// schedule within 3 times the terminal build.
//
//   node bench/web/page_figures.mjs [--page build-web/kestora.html] [--native build/kestora]
//                                   [--runs 5] [--chromium /usr/bin/chromium]
// (cd bench/web && npm ci first: puppeteer-core, locked; it uses the system's chromium.)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..', '..');
const option = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : fallback;
};
const pagePath = path.resolve(option('--page', path.join(root, 'build-web', 'kestora.html')));
const native = path.resolve(option('--native', path.join(root, 'build', 'kestora')));
const runs = Number(option('--runs', '5'));
const chromium = option('--chromium', '/usr/bin/chromium');

// The schedule's keys, one a key wait, as native_schedule.py sends them; the pause answer,
// fourth from the end, starts it.
const Schedule = ['  3', '100000\r', '9.5\r', '420.30', '\r', '1\r', '1990', 'B', 'N', 'N', ' ', '\r', ' ']
  .join('').split('');
const StartFromEnd = 4;

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};
const ms = (x) => `${x.toFixed(1)} ms`;

// Records when the first key wait is reached, and when the program hands a key wait's screen
// to the terminal, without changing the page.
function watchPage() {
  window.benchFirstWaitAt = null;
  window.benchWaitWrites = [];
  let page;
  Object.defineProperty(window, 'kestoraPage', {
    configurable: true,
    get() { return page; },
    set(value) {
      const write = value.write;
      value.write = (bytes, keyWait) => {
        if (keyWait) window.benchWaitWrites.push(performance.now());
        write(bytes, keyWait);
      };
      page = value;
    },
  });
  let api;
  Object.defineProperty(window, 'kestora', {
    configurable: true,
    get() { return api; },
    set(value) { api = value; value.whenWait(1).then(() => { window.benchFirstWaitAt = performance.now(); }); },
  });
}

async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kst-web-profile.'));
  const browser = await puppeteer.launch({
    executablePath: chromium, headless: true, userDataDir: profile,
    args: ['--no-sandbox', '--disable-dev-shm-usage', '--no-first-run'],
  });
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
}

async function titleTime(page, url) {
  await page.goto(url, { waitUntil: 'domcontentloaded' });
  await page.waitForFunction(() => window.benchFirstWaitAt !== null, { timeout: 30000 });
  return page.evaluate(() => window.benchFirstWaitAt);
}

async function titleTimes(url) {
  const cold = [];
  const cached = [];
  for (let i = 0; i < runs; ++i) {
    const { browser, close } = await launch();
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(watchPage);
    cold.push(await titleTime(page, url));
    cached.push(await titleTime(page, url));
    await close();
  }
  return { cold: median(cold), cached: median(cached) };
}

// The schedule twice in one page: the first run includes the engine's compiling of the code it
// meets for the first time (WebAssembly is compiled a function at a time, on its first call)
// and xterm.js's first drawing; the second is the program's steady cost.
async function scheduleTimes(url) {
  const first = { handed: [], drawn: [] };
  const again = { handed: [], drawn: [] };
  const { browser, close } = await launch();
  const type = (page, key) => page.evaluate(async (k) => {
    const n = kestora.waits;
    kestora.type(k);
    await kestora.whenWait(n + 1);
  }, key);
  for (let i = 0; i < runs; ++i) {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(watchPage);
    await page.goto(url);
    await page.evaluate(() => kestora.whenWait(1));
    const start = Schedule.length - StartFromEnd;
    // The title and the introduction take the first two keys, once.
    let from = 0;
    for (const times of [first, again]) {
      for (let k = from; k < start; ++k) await type(page, Schedule[k]);
      from = 2;
      const took = await page.evaluate(async (key) => {
        const n = kestora.waits;
        const writes = window.benchWaitWrites.length;
        const typed = performance.now();
        kestora.type(key);
        await kestora.whenWait(n + 1);
        const done = performance.now();
        return { handed: window.benchWaitWrites[writes] - typed, drawn: done - typed };
      }, Schedule[start]);
      times.handed.push(took.handed);
      times.drawn.push(took.drawn);
      // The closing prompt's key brings the menu back; Enter there would end the run.
      await type(page, Schedule[start + 1]);
    }
    await page.close();
  }
  await close();
  const summary = (times) => ({ handed: median(times.handed), drawn: median(times.drawn) });
  return { first: summary(first), again: summary(again) };
}

function nativeSchedule() {
  if (!fs.existsSync(native)) return null;
  const script = path.join(here, 'native_schedule.py');
  const out = execFileSync('python3', [script, native, String(runs)], { encoding: 'utf8' });
  const results = out.trim().split('\n').map((line) => JSON.parse(line));
  return { cpu: median(results.map((r) => r.cpu_ms)), wall: median(results.map((r) => r.wall_ms)) };
}

function serve(file) {
  const body = fs.readFileSync(file);
  const server = http.createServer((request, response) => {
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'max-age=3600' });
    response.end(body);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const page = fs.readFileSync(pagePath);
const gzipped = zlib.gzipSync(page, { level: 9 }).length;
console.log(`page      ${pagePath}`);
const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;
console.log(`size      ${kb(page.length)} whole, ${kb(gzipped)} gzip'd (goal: 320 KB gzip'd)`);

const fileTimes = await titleTimes(pathToFileURL(pagePath).href);
console.log(`title     file://          cold ${ms(fileTimes.cold)}, again ${ms(fileTimes.cached)} (goal: 500 ms cold)`);
const server = await serve(pagePath);
const httpTimes = await titleTimes(`http://127.0.0.1:${server.address().port}/kestora.html`);
server.close();
console.log(`title     http://127.0.0.1 cold ${ms(httpTimes.cold)}, from cache ${ms(httpTimes.cached)}`);

const schedule = await scheduleTimes(pathToFileURL(pagePath).href);
const terminal = nativeSchedule();
for (const [label, times] of [['first', schedule.first], ['again', schedule.again]]) {
  console.log(`schedule  page, ${label}: ${ms(times.handed)} to the closing prompt's screen, ` +
    `${ms(times.drawn)} until drawn` +
    (terminal ? `; page / terminal = ${(times.handed / terminal.cpu).toFixed(1)}x` : ''));
}
if (terminal) {
  console.log(`schedule  terminal build: ${ms(terminal.cpu)} CPU (${ms(terminal.wall)} wall) ` +
    '(goal: the page within 3x)');
} else {
  console.log(`schedule  no terminal build at ${native} to compare with`);
}
