// The browser ring: the program's page in headless Chromium, held cell by cell against the
// terminal build. For every scripted session (browser_sessions prints them, with the screens
// the virtual terminal waited at and the printer's bytes) the page is opened from its file,
// the keys are typed (clicks made with the mouse on the cell's pixels) one at each key wait,
// and at every wait each cell's character, foreground and background, and the cursor, of
// xterm.js's own buffer must be the terminal build's; keys typed at once while the page draws
// must end the run as they end it on the virtual terminal. Then the exit status and the
// printout byte for byte, and the page's PDF must be valid (qpdf --check) and have the pages,
// sheet size and text (pdftotext -layout) that `kestora --pdf` makes of the same printout.
// Every key of the PC's keyboard pressed on the page must reach the key decoder as its code:
// what xterm.js sends, read by the decoder on its own, and what the page's decoder read
// (kestora.keys).
// Any request of the page other than its own file fails: the page must work offline.
//
//   node browser_ring.mjs --page PAGE --sessions BROWSER_SESSIONS --kestora KESTORA [--key-probe PATH]
//   node browser_ring.mjs --self-check --sessions BROWSER_SESSIONS [--key-probe PATH]
//       the ring on stand_in.html, which draws the dump itself: clean it must pass, and with
//       each of its flaws it must fail
//   --only NAME  one session ("keys": the key table alone, "again": the end and
//                Start again, "drawing": keys typed while a long schedule is shown)
//   --key-probe PATH  key_probe, built with em++ (PATH.js, run on Node) or natively: the key table
//
// Exit status 0 when everything passed, 1 otherwise, 77 (with one line) where Chromium or
// puppeteer-core is missing. The last line is "N passed, N failed".
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

import { CHARACTER_TABLE, KEY_TABLE, PAGE_GAPS, XTERM_GAPS, keyName } from "./key_table.mjs";

const HERE = path.dirname(fileURLToPath(import.meta.url));
const SOURCE = path.resolve(HERE, "..", "..");
const CHROMIUM = "/usr/bin/chromium";
const SKIP = 77;
// How long one wait may take in the page: a 360-payment schedule on a loaded machine included.
let WAIT_MS = 30000;
const PAPERS = ["letter", "a4"];
// The clicks on the fields are made in a larger window, where the page has scaled its screen up.
const VIEWPORTS = { "click loan fields": { width: 1700, height: 1000 } };

function options(argv) {
  const given = { only: null, selfCheck: false };
  for (let i = 0; i < argv.length; ++i) {
    const name = argv[i];
    if (name === "--self-check") given.selfCheck = true;
    else if (["--page", "--sessions", "--kestora", "--only", "--key-probe"].includes(name))
      given[name.slice(2).replace("-p", "P")] = argv[++i];
    else throw new Error(`browser_ring: unknown argument ${name}`);
  }
  return given;
}

async function loadPuppeteer() {
  if (!fs.existsSync(CHROMIUM)) return { skip: `${CHROMIUM} is missing (Debian: chromium)` };
  try {
    return { puppeteer: (await import("puppeteer-core")).default };
  } catch {
    return { skip: "puppeteer-core is not installed: run npm ci in tests/web" };
  }
}

// The sessions and the virtual terminal's screens of them.
function dumpSessions(tool) {
  const scripted = spawnSync("python3", [path.join(HERE, "scripted_keys.py")], { encoding: "utf8" });
  if (scripted.status !== 0) throw new Error(`scripted_keys.py failed: ${scripted.stderr}`);
  const args = Object.entries(JSON.parse(scripted.stdout)).map(([name, keys]) => `${name}=${keys}`);
  const dump = spawnSync(tool, args, { encoding: "utf8", maxBuffer: 1 << 28 });
  if (dump.status !== 0) throw new Error(`browser_sessions failed: ${dump.stderr}`);
  return JSON.parse(dump.stdout).sessions;
}

const hexBytes = (text) => Buffer.from(text, "hex");
const CLICK = /^\x1b\[<0;(\d+);(\d+)M$/;

// What xterm.js holds, in the dump's own form: rows of characters, of colour digits (palette
// index in hex, D the default colour, R a colour given as RGB) and of blink, the cursor, and
// any cell drawn another way than the terminal build draws (bold, reverse, dim, invisible,
// a wide character), which would change what is seen.
function readScreen() {
  const term = window.kestora.term;
  const buffer = term.buffer.active;
  const colour = (palette, isDefault, value) => (palette ? value.toString(16) : isDefault ? "D" : "R");
  const screen = { text: [], fg: [], bg: [], blink: [], odd: [] };
  let cell;
  for (let y = 0; y < 25; ++y) {
    const line = buffer.getLine(buffer.baseY + y);
    let text = "", fg = "", bg = "", blink = "";
    for (let x = 0; x < 80; ++x) {
      cell = line && line.getCell(x, cell);
      if (!cell) {
        text += "?"; fg += "?"; bg += "?"; blink += "?";
        continue;
      }
      text += cell.getChars() || " ";
      fg += colour(cell.isFgPalette(), cell.isFgDefault(), cell.getFgColor());
      bg += colour(cell.isBgPalette(), cell.isBgDefault(), cell.getBgColor());
      blink += cell.isBlink() ? "1" : "0";
      if (cell.isBold() || cell.isInverse() || cell.isDim() || cell.isInvisible() || cell.getWidth() !== 1)
        screen.odd.push([y, x]);
    }
    screen.text.push(text); screen.fg.push(fg); screen.bg.push(bg); screen.blink.push(blink);
  }
  screen.cursor = [buffer.cursorY, buffer.cursorX];
  // xterm.js keeps whether the program hid the cursor (DECTCEM) to itself.
  const core = term._core && term._core.coreService;
  screen.cursorVisible = core && typeof core.isCursorHidden === "boolean" ? !core.isCursorHidden : null;
  return screen;
}

// The differences between a wait of the dump and the page's screen, a line for each.
function differences(want, got) {
  const lines = [];
  const cells = [];
  for (let row = 0; row < 25; ++row) {
    const wantText = Array.from(want.text[row]), gotText = Array.from(got.text[row]);
    for (let col = 0; col < 80; ++col) {
      const w = `${wantText[col]} fg ${want.fg[row][col]} bg ${want.bg[row][col]}${want.blink[row][col] === "1" ? " blink" : ""}`;
      const g = `${gotText[col]} fg ${got.fg[row][col]} bg ${got.bg[row][col]}${got.blink[row][col] === "1" ? " blink" : ""}`;
      if (w !== g) cells.push(`cell ${row},${col}: want "${w}", page "${g}"`);
    }
  }
  if (cells.length) {
    lines.push(`${cells.length} cells differ`, ...cells.slice(0, 8));
    const rows = new Set(cells.slice(0, 8).map((c) => Number(c.split(/[ ,]/)[1])));
    for (const row of rows) lines.push(`row ${row} want |${want.text[row]}|`, `row ${row} page |${got.text[row]}|`);
  }
  for (const [row, col] of got.odd.slice(0, 4)) lines.push(`cell ${row},${col} is bold, reverse, dim, hidden or wide`);
  if (want.cursor[0] !== got.cursor[0] || want.cursor[1] !== got.cursor[1])
    lines.push(`cursor: want ${want.cursor}, page ${got.cursor}`);
  if (want.cursorVisible !== null && got.cursorVisible !== null && got.cursorVisible !== want.cursorVisible)
    lines.push(`cursor ${want.cursorVisible ? "shown" : "hidden"} by the terminal build, ${got.cursorVisible ? "shown" : "hidden"} by the page`);
  return lines;
}

// A page of its own for each session, as a user's fresh visit: any request but the file
// itself (and what the page makes within itself) is refused and remembered.
async function openPage(browser, url, before, viewport = { width: 1024, height: 768 }) {
  const page = await browser.newPage();
  const stray = [];
  const problems = [];
  await page.setRequestInterception(true);
  page.on("request", (request) => {
    const asked = request.url();
    if (asked.split("#")[0] === url || asked.startsWith("data:") || asked.startsWith("blob:")) request.continue();
    else {
      stray.push(asked);
      request.abort();
    }
  });
  page.on("pageerror", (error) => problems.push(`page error: ${error.message}`));
  await page.setViewport(viewport);
  if (before) await page.evaluateOnNewDocument(before.script, before.value);
  await page.goto(url, { waitUntil: "load" });
  await page.evaluate(() => window.kestora.ready);
  return { page, stray, problems };
}

async function whenWait(page, n) {
  const reached = page.evaluate((count) => window.kestora.whenWait(count).then(() => true), n);
  reached.catch(() => {});  // a page closed while it never came
  let timer;
  const late = new Promise((resolve) => { timer = setTimeout(() => resolve(false), WAIT_MS); });
  try {
    return await Promise.race([reached, late]);
  } finally {
    clearTimeout(timer);
  }
}

async function exitStatus(page) {
  const start = Date.now();
  while (Date.now() - start < WAIT_MS) {
    const status = await page.evaluate(() => window.kestora.exitStatus);
    if (status !== null && status !== undefined) return status;
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  return null;
}

// A click at the middle of the cell's pixels, wherever the page has scaled the screen to.
async function click(page, row, col) {
  const box = await page.evaluate(() => {
    const r = window.kestora.term.element.querySelector(".xterm-screen").getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  await page.mouse.click(box.left + (col + 0.5) * box.width / 80, box.top + (row + 0.5) * box.height / 25);
}

async function typeKey(page, bytes) {
  const click_ = CLICK.exec(bytes.toString("latin1"));
  if (click_) await click(page, Number(click_[2]) - 1, Number(click_[1]) - 1);
  else await page.evaluate((b) => window.kestora.type(Uint8Array.from(b)), Array.from(bytes));
}

function run(command, args) {
  return spawnSync(command, args, { encoding: "utf8" });
}

// The page's PDF of the printout against kestora --pdf of the same bytes.
async function checkPdf(page, printout, kestora, folder, failures) {
  const stream = path.join(folder, "printout");
  fs.writeFileSync(stream, printout);
  for (const paper of PAPERS) {
    const made = await page.evaluate((name) => {
      const bytes = window.kestora.pdf(name);
      return bytes ? Array.from(bytes) : null;
    }, paper);
    if (!made) {
      failures.push(`${paper}: the page made no PDF`);
      continue;
    }
    const pagePdf = path.join(folder, `page-${paper}.pdf`);
    const ownPdf = path.join(folder, `kestora-${paper}.pdf`);
    fs.writeFileSync(pagePdf, Buffer.from(made));
    const check = run("qpdf", ["--check", pagePdf]);
    if (check.status !== 0) failures.push(`${paper}: qpdf --check fails on the page's PDF: ${check.stdout}${check.stderr}`);
    const own = run(kestora, ["--pdf", "--paper", paper, stream, ownPdf]);
    if (own.status !== 0) {
      failures.push(`${paper}: kestora --pdf failed: ${own.stderr}`);
      continue;
    }
    const sheets = (file) => run("pdfinfo", [file]).stdout.split("\n").filter((l) => /^(Pages|Page size):/.test(l)).join("; ");
    if (sheets(pagePdf) !== sheets(ownPdf))
      failures.push(`${paper}: the page's PDF has ${sheets(pagePdf)}, kestora --pdf's ${sheets(ownPdf)}`);
    const pageText = run("pdftotext", ["-layout", pagePdf, "-"]).stdout;
    const ownText = run("pdftotext", ["-layout", ownPdf, "-"]).stdout;
    if (pageText !== ownText) {
      const a = pageText.split("\n"), b = ownText.split("\n");
      const at = a.findIndex((line, i) => line !== b[i]);
      failures.push(`${paper}: the page's PDF text differs from kestora --pdf's at line ${at + 1}: page |${a[at]}| kestora |${b[at]}|`);
    }
  }
}

// One session in the page: its failures, none when it passed.
async function replay(browser, session, target) {
  const failures = [];
  const notes = [`${session.waits.length} waits`];
  const { page, stray, problems } =
    await openPage(browser, target.url, target.before && target.before(session), VIEWPORTS[session.name]);
  try {
    const keys = session.keys.map(hexBytes);
    const waits = session.waits;
    const burst = session.aheadFrom;
    // Under a burst the page draws what follows with the rest already typed, and goes on
    // without waiting for the ring: what the run ends on, and how many times it waited, are
    // held against the terminal build.
    const held = burst === null ? waits.length : burst + 1;
    for (let i = 0; i < held; ++i) {
      if (!(await whenWait(page, i + 1))) {
        const reached = await page.evaluate(() => window.kestora.waits);
        failures.push(`wait ${i}: the page did not reach it within ${WAIT_MS / 1000} s (it reached ${reached} waits, the terminal build ${waits.length})`);
        break;
      }
      const found = differences(waits[i], await page.evaluate(readScreen));
      if (found.length) {
        const after = i === 0 ? "at the start" : `after the key ${JSON.stringify(keys[i - 1].toString("latin1"))}`;
        failures.push(`wait ${i} (${after}):`, ...found.map((l) => `  ${l}`));
        break;
      }
      if (i >= keys.length) continue;
      if (burst === i) {
        const rest = Buffer.concat(keys.slice(i));
        await page.evaluate((b) => window.kestora.type(Uint8Array.from(b)), Array.from(rest));
      } else if (burst === null || i < burst) {
        await typeKey(page, keys[i]);
      }
    }
    if (!failures.length) {
      const status = await exitStatus(page);
      if (status !== session.status) failures.push(`exit status: want ${session.status}, page ${status}`);
      const ended = differences({ ...session.final, cursorVisible: null }, await page.evaluate(readScreen));
      if (ended.length) failures.push("the screen the program ended on:", ...ended.map((l) => `  ${l}`));
      const reached = await page.evaluate(() => window.kestora.waits);
      if (reached !== waits.length) failures.push(`the page waited for a key ${reached} times, the terminal build ${waits.length}`);
      const printout = Buffer.from(await page.evaluate(() => Array.from(window.kestora.printout())));
      const want = hexBytes(session.printout);
      if (!printout.equals(want)) {
        let at = 0;
        while (at < want.length && printout[at] === want[at]) ++at;
        failures.push(`printout: ${printout.length} bytes where the terminal build printed ${want.length}, first difference at byte ${at}`);
      } else if (want.length && target.kestora) {
        const folder = fs.mkdtempSync(path.join(os.tmpdir(), "kestora-ring-"));
        try {
          await checkPdf(page, want, target.kestora, folder, failures);
          notes.push(`${want.length} bytes printed`, `PDF on ${PAPERS.join(" and ")} as kestora --pdf`);
        } finally {
          fs.rmSync(folder, { recursive: true, force: true });
        }
      }
    }
  } catch (error) {
    failures.push(`${error.message}`);
  } finally {
    await page.close();
  }
  for (const url of stray) failures.push(`request that leaves the page: ${url}`);
  failures.push(...problems);
  return { failures, notes };
}

// Every key of the PC's table pressed on the page's keyboard: what xterm.js makes of the
// browser's key event, read by the key decoder (key_probe, built with em++ and run on Node, as
// the page runs it), must be the key's code. With `inPage`, the key codes the page's own
// decoder read (kestora.keys) must be that code too.
async function checkKeys(browser, target, probe, session, gaps, inPage) {
  const failures = [];
  const known = [];
  const { page, stray, problems } = await openPage(browser, target.url, target.before && target.before(session));
  const presses = [];
  try {
    const listen = () => page.evaluate(() => {
      const term = window.kestora.term;
      const encoder = new TextEncoder();
      window.ringTyped = [];
      term.onData((data) => window.ringTyped.push(...encoder.encode(data)));
      term.onBinary((data) => window.ringTyped.push(...Array.from(data, (c) => c.charCodeAt(0) & 0xff)));
    });
    const taken = () => page.evaluate(() => {
      window.kestora.term.focus();
      return window.ringTyped.splice(0);
    });
    // The program reads keys only while it runs: one that a key has ended starts again (a new
    // page) before the next key. A key it waits for again after, or ends at, is a key it has
    // finished with; what its decoder read of that key is then all there is.
    const running = async () => {
      if (await page.evaluate(() => window.kestora.exitStatus === null)) return;
      await page.reload({ waitUntil: "load" });
      await page.evaluate(() => window.kestora.ready);
      if (!(await whenWait(page, 1))) throw new Error("the page started again did not wait for a key");
      await listen();
    };
    const settled = (waits) => page.waitForFunction(
      (n) => window.kestora.waits > n || window.kestora.exitStatus !== null, { timeout: 2000, polling: 5 }, waits)
      .catch(() => {});
    const pressed = async (name, code, action) => {
      let before = null;
      if (inPage) {
        await running();
        before = await page.evaluate(() => ({ keys: window.kestora.keys.length, waits: window.kestora.waits }));
      }
      await action();
      const bytes = Buffer.from(await taken());
      let read = null;
      if (inPage) {
        await settled(before.waits);
        read = await page.evaluate((n) => window.kestora.keys.slice(n), before.keys);
      }
      presses.push({ name, code, bytes, inPage: read });
    };
    await listen();
    if (inPage && !(await whenWait(page, 1))) throw new Error("the page did not wait for a key");
    await taken();
    for (const [key, modifiers, code] of KEY_TABLE) {
      await pressed(keyName(key, modifiers), code, async () => {
        for (const m of modifiers) await page.keyboard.down(m);
        await page.keyboard.press(key);
        for (const m of [...modifiers].reverse()) await page.keyboard.up(m);
      });
    }
    for (const [character, code] of CHARACTER_TABLE)
      await pressed(character, code, () => page.keyboard.sendCharacter(character));
  } finally {
    await page.close();
  }
  const decoded = run(probe[0], [...probe.slice(1), ...presses.map((p) => p.bytes.toString("hex") || "00")]);
  if (decoded.status !== 0) return [`key_probe failed: ${decoded.stderr}`];
  const lines = decoded.stdout.trim().split("\n");
  presses.forEach((press, i) => {
    const codes = lines[i].split(" ").slice(1).map((c) => parseInt(c, 16));
    const shown = (c) => `0x${c.toString(16).padStart(4, "0")}`;
    let wrong = null;
    if (!press.bytes.length) wrong = `${press.name}: the page's terminal sends nothing for it (want ${shown(press.code)})`;
    else if (codes.length !== 1 || codes[0] !== press.code)
      wrong = `${press.name}: xterm.js sends ${JSON.stringify(press.bytes.toString("latin1"))}, which the decoder reads as ${codes.map(shown).join(" ") || "nothing"}, want ${shown(press.code)}`;
    else if (press.inPage && (press.inPage.length !== 1 || press.inPage[0] !== press.code))
      wrong = `${press.name}: the page's own decoder reads ${press.inPage.map(shown).join(" ") || "nothing"}, want ${shown(press.code)}`;
    if (!gaps.has(press.name)) {
      if (wrong) failures.push(wrong);
    } else if (wrong) known.push(`known gap: ${wrong}`);
    else failures.push(`${press.name} now arrives as its code: take it off its list of gaps in key_table.mjs`);
  });
  for (const url of stray) failures.push(`request that leaves the page: ${url}`);
  return { failures: [...failures, ...problems], known };
}

// Keys typed while the page computes and draws: the key that starts a long schedule, then the
// rest as soon as the page gives the browser a turn, while the schedule is being shown. When
// they arrive is the browser's affair, so the number of waits may differ; what the run ends on,
// its status and its printout may not.
async function checkTypedWhileDrawing(browser, target, session) {
  const failures = [];
  const { page, stray, problems } = await openPage(browser, target.url);
  try {
    const keys = session.keys.map(hexBytes);
    for (let i = 0; i <= session.aheadFrom; ++i) {
      if (!(await whenWait(page, i + 1))) throw new Error(`the page did not reach wait ${i}`);
      await typeKey(page, keys[i]);
    }
    const busy = await page.evaluate((rest) => {
      const before = window.kestora.waits;
      window.kestora.type(Uint8Array.from(rest));
      return window.kestora.exitStatus === null && window.kestora.waits === before;
    }, Array.from(Buffer.concat(keys.slice(session.aheadFrom + 1))));
    const status = await exitStatus(page);
    if (status !== session.status) failures.push(`exit status: want ${session.status}, page ${status}`);
    const ended = differences({ ...session.final, cursorVisible: null }, await page.evaluate(readScreen));
    if (ended.length) failures.push("the screen the program ended on:", ...ended.map((l) => `  ${l}`));
    const printout = Buffer.from(await page.evaluate(() => Array.from(window.kestora.printout())));
    if (!printout.equals(hexBytes(session.printout))) failures.push("the printout differs from the terminal build's");
    if (!busy) failures.push("the keys came only once the program waited again: nothing was typed while it drew");
  } catch (error) {
    failures.push(error.message);
  } finally {
    await page.close();
  }
  for (const url of stray) failures.push(`request that leaves the page: ${url}`);
  return [...failures, ...problems];
}

// The end of the page: the exit status shown, and Start again, which runs the program again in
// the same page, so that what it printed before can still be saved. The session is run twice:
// the second run starts at the title, ends as the first did, and prints after the first's
// printout, on the same paper.
async function checkAgain(browser, target, session) {
  const failures = [];
  const { page, stray, problems } = await openPage(browser, target.url);
  const want = hexBytes(session.printout);
  const printout = async () => Buffer.from(await page.evaluate(() => Array.from(window.kestora.printout())));
  let navigated = false;
  try {
    page.on("framenavigated", (frame) => { if (frame === page.mainFrame()) navigated = true; });
    let base = 0;  // the waits before the run's first
    for (const run of [1, 2]) {
      for (let i = 0; i < session.keys.length; ++i) {
        if (!(await whenWait(page, base + i + 1))) throw new Error(`run ${run}: the page did not reach wait ${i}`);
        // The run again is the same run: each of its screens is the first run's.
        if (run === 2) {
          const found = differences(session.waits[i], await page.evaluate(readScreen));
          if (found.length) failures.push(`after Start again, wait ${i}:`, ...found.map((l) => `  ${l}`));
        }
        if (i === 0 && run === 2) {
          if (!(await printout()).equals(want)) failures.push("after Start again the printout of the run before is gone");
          const pdf = await page.evaluate(() => window.kestora.pdf("a4").length);
          if (pdf === 0) failures.push("after Start again there is no PDF of the run before");
        }
        await typeKey(page, hexBytes(session.keys[i]));
      }
      if ((await exitStatus(page)) !== session.status) failures.push(`run ${run}: the run did not end with its status`);
      const shown = await page.evaluate(() => {
        const end = document.getElementById("end");
        return end && !end.hidden ? document.getElementById("status").textContent : null;
      });
      if (shown !== String(session.status)) failures.push(`run ${run}: the page shows the exit status ${shown}, want ${session.status}`);
      const ended = differences({ ...session.final, cursorVisible: null }, await page.evaluate(readScreen));
      if (ended.length) failures.push(`run ${run}: the screen the program ended on:`, ...ended.map((l) => `  ${l}`));
      const printed = await printout();
      if (!printed.equals(Buffer.concat(Array(run).fill(want))))
        failures.push(`run ${run}: ${printed.length} bytes printed, want the session's ${want.length} bytes ${run} times`);
      if (run === 1) {
        base = await page.evaluate(() => window.kestora.waits);
        await page.click("#again");
        if (await page.evaluate(() => window.kestora.exitStatus !== null || !document.getElementById("end").hidden))
          failures.push("after Start again the page still shows the end");
      }
    }
  } catch (error) {
    failures.push(error.message);
  } finally {
    if (navigated) failures.push("Start again opened the page anew, without what was printed before");
    await page.close();
  }
  for (const url of stray) failures.push(`request that leaves the page: ${url}`);
  return [...failures, ...problems];
}

function report(number, name, failures) {
  if (failures.length) console.log(`not ok ${number} - ${name}\n${failures.map((l) => `# ${l}`).join("\n")}`);
  else console.log(`ok ${number} - ${name}`);
}

// The key probe: the em++ build runs on Node, the native one by itself.
const probeCommand = (probe) => (probe.endsWith(".js") ? [process.execPath, probe] : [probe]);

async function ring(browser, sessions, target, quiet) {
  let passed = 0, failed = 0;
  for (const session of sessions) {
    const { failures, notes } = await replay(browser, session, target);
    if (failures.length) {
      ++failed;
      if (!quiet) console.log(`not ok ${passed + failed} - ${session.name}\n${failures.map((l) => `# ${l}`).join("\n")}`);
    } else {
      ++passed;
      if (!quiet) console.log(`ok ${passed + failed} - ${session.name} (${notes.join(", ")})`);
    }
  }
  return { passed, failed };
}

// The stand-in page with xterm.js and its CSS inlined, in a scratch folder.
function standIn(folder) {
  const xterm = path.join(HERE, "node_modules", "@xterm", "xterm");
  const page = fs.readFileSync(path.join(HERE, "stand_in.html"), "utf8")
    .replace("/*XTERM_CSS*/", () => fs.readFileSync(path.join(xterm, "css", "xterm.css"), "utf8"))
    .replace("/*XTERM_JS*/", () => fs.readFileSync(path.join(xterm, "lib", "xterm.js"), "utf8").replace(/<\/script/gi, "<\\/script"));
  const file = path.join(folder, "stand_in.html");
  fs.writeFileSync(file, page);
  return file;
}

async function main() {
  const given = options(process.argv.slice(2));
  const { puppeteer, skip } = await loadPuppeteer();
  if (skip) {
    console.log(`SKIP: ${skip}`);
    return SKIP;
  }
  const all = dumpSessions(given.sessions);
  let sessions = all;
  if (given.only) sessions = sessions.filter((s) => s.name === given.only);
  const args = process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [];
  const browser = await puppeteer.launch({ executablePath: CHROMIUM, headless: true, args });
  try {
    if (!given.selfCheck) {
      const target = { url: pathToFileURL(path.resolve(given.page)).href, kestora: given.kestora };
      let { passed, failed } = await ring(browser, sessions, target, false);
      const schedule = all.find((s) => s.name === "ahead long schedule");
      if (!given.only || given.only === "drawing") {
        const drawing = await checkTypedWhileDrawing(browser, target, schedule);
        if (drawing.length) ++failed;
        else ++passed;
        report(passed + failed, "keys typed while a long schedule is shown", drawing);
      }
      const printed = all.find((s) => s.name === "printed loan");
      if (!given.only || given.only === "again") {
        const again = await checkAgain(browser, target, printed);
        if (again.length) ++failed;
        else ++passed;
        report(passed + failed, "the exit status shown, and Start again with the printout kept", again);
      }
      if (given.keyProbe && (!given.only || given.only === "keys")) {
        const keys = await checkKeys(browser, target, probeCommand(given.keyProbe), all[0], PAGE_GAPS, true);
        if (keys.failures.length) ++failed;
        else ++passed;
        report(passed + failed, `the key table (${KEY_TABLE.length + CHARACTER_TABLE.length} keys)`, keys.failures);
        for (const line of keys.known) console.log(`# ${line}`);
      }
      console.log(`${passed} passed, ${failed} failed`);
      return failed ? 1 : 0;
    }
    WAIT_MS = 5000;  // the stand-in draws at once; a flaw's missing wait need not be waited long for
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), "kestora-stand-in-"));
    try {
      const url = pathToFileURL(standIn(folder)).href;
      const withFlaw = (flaw) => ({
        url,
        before: (session) => ({ script: (value) => { window.standIn = value; }, value: { session, flaw } }),
      });
      let passed = 0, failed = 0;
      const clean = await ring(browser, sessions, withFlaw(""), false);
      if (clean.failed) ++failed;
      else ++passed;
      if (given.keyProbe) {
        // The stand-in's terminal is xterm.js alone, with its gaps.
        const keys = await checkKeys(browser, withFlaw(""), probeCommand(given.keyProbe), all[0], XTERM_GAPS, false);
        if (keys.failures.length) ++failed;
        else ++passed;
        report(passed + failed, `the key table (${KEY_TABLE.length + CHARACTER_TABLE.length} keys)`, keys.failures);
      }
      // Each flaw in a session that shows it: the ring must fail there.
      const flaws = [["cell", "golden shell"], ["colour", "golden shell"], ["cursor", "golden loan"],
                     ["printout", "printed loan"], ["click", "click menu lines"], ["ahead", "ahead loan"],
                     ["request", "title and menu"]];
      for (const [flaw, name] of flaws) {
        const caught = await ring(browser, sessions.filter((s) => s.name === name), withFlaw(flaw), true);
        if (caught.failed === 1) {
          ++passed;
          console.log(`ok - the ring catches a wrong ${flaw} in "${name}"`);
        } else {
          ++failed;
          console.log(`not ok - the ring misses a wrong ${flaw} in "${name}"`);
        }
      }
      console.log(`${passed} passed, ${failed} failed`);
      return failed ? 1 : 0;
    } finally {
      fs.rmSync(folder, { recursive: true, force: true });
    }
  } finally {
    await browser.close();
  }
}

process.exitCode = await main();
