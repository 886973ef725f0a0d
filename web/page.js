// The page around the program: its terminal (xterm.js), its keyboard and mouse, its printer's
// buttons, its end and its errors; `kestoraPage` is the other side of web/page_bridge.h, and
// `window.kestora` is the page's interface for tests (web/README.md).
(function () {
  'use strict';

  // The PC's sixteen colours in the terminal's ANSI slots (brown in the yellow one), so that a
  // cell's palette index is its ANSI colour number.
  const Theme = {
    black: '#000000', red: '#aa0000', green: '#00aa00', yellow: '#aa5500',
    blue: '#0000aa', magenta: '#aa00aa', cyan: '#00aaaa', white: '#aaaaaa',
    brightBlack: '#555555', brightRed: '#ff5555', brightGreen: '#55ff55', brightYellow: '#ffff55',
    brightBlue: '#5555ff', brightMagenta: '#ff55ff', brightCyan: '#55ffff', brightWhite: '#ffffff',
    background: '#000000', foreground: '#aaaaaa', cursor: '#aaaaaa', cursorAccent: '#000000',
  };
  // The font size the terminal is measured at; the page then scales it to fill the window.
  const MeasureFontSize = 20;

  const screenElement = document.getElementById('screen');
  const failureElement = document.getElementById('failure');
  const endElement = document.getElementById('end');
  const paperSelect = document.getElementById('paper');
  const encoder = new TextEncoder();

  // The first failure is the one to tell: what follows from it says less.
  function fail(message) {
    if (!failureElement.hidden) return;
    const why = String(message).replace(/ Build with -s ASSERTIONS=1 for more info\.?/, '');
    failureElement.textContent = 'KESTORA has stopped in this page: ' + why + '. Reload the page to start again.';
    failureElement.hidden = false;
  }
  window.addEventListener('error', (event) => fail(event.message || event.error));
  window.addEventListener('unhandledrejection', (event) => fail(event.reason));
  if (typeof WebAssembly !== 'object') {
    fail('this browser cannot run WebAssembly, which the program is compiled to');
    return;
  }

  let term;
  try {
    term = new Terminal({
      cols: 80, rows: 25, scrollback: 0, theme: Theme,
      // The PC's underline cursor, also while the page's buttons have the focus.
      cursorStyle: 'underline', cursorInactiveStyle: 'underline', cursorBlink: true,
      fontFamily: '"DejaVu Sans Mono", "Liberation Mono", Consolas, "Courier New", monospace',
      fontSize: MeasureFontSize, lineHeight: 1, letterSpacing: 0, customGlyphs: true,
      drawBoldTextInBrightColors: false, minimumContrastRatio: 1,
    });
    term.open(screenElement);
  } catch (error) {
    fail('its terminal could not be made (' + error + ')');
    return;
  }

  // The terminal as large as the window lets it be, still 80 by 25 cells.
  function fit() {
    const inner = screenElement.querySelector('.xterm-screen');
    if (!inner) return;
    const now = term.options.fontSize;
    const box = inner.getBoundingClientRect();
    if (box.width === 0 || box.height === 0) return;
    const room = screenElement.getBoundingClientRect();
    const scale = Math.min(room.width / box.width, room.height / box.height);
    const size = Math.max(6, Math.floor(now * scale * 4) / 4);
    if (Math.abs(size - now) >= 0.25) term.options.fontSize = size;
  }
  // Twice: the first new size can change the cells' rounding, which the second takes in.
  const refit = () => { fit(); requestAnimationFrame(fit); };
  new ResizeObserver(refit).observe(screenElement);
  requestAnimationFrame(refit);

  // Input waiting for the program, in the order it came.
  const input = [];
  let wakeProgram = null;
  function feed(bytes) {
    if (bytes.length === 0) return;
    input.push(bytes);
    if (wakeProgram) wakeProgram();
  }
  function type(data) {
    feed(typeof data === 'string' ? encoder.encode(data) : Uint8Array.from(data));
  }
  term.onData(type);
  term.onBinary((data) => feed(Uint8Array.from(data, (c) => c.charCodeAt(0) & 0xff)));

  // Keys xterm.js keeps for itself or sends changed, sent as xterm sends them, which is how
  // the key decoder reads them: with Shift, PgUp and PgDn scroll its (empty) scrollback and
  // Ins pastes; Ctrl-Ins copies; Alt with PgUp, PgDn and Ins loses its Alt; Ctrl-^ and Ctrl-2
  // give nothing. The program wants each as the PC's key.
  const XtermNumbers = { PageUp: 5, PageDown: 6, Insert: 2 };
  function xtermBytes(event) {
    if (event.metaKey) return null;
    const number = XtermNumbers[event.key];
    if (number !== undefined) {
      const modifiers = (event.shiftKey ? 1 : 0) | (event.altKey ? 2 : 0) | (event.ctrlKey ? 4 : 0);
      return modifiers === 0 ? null : `\x1b[${number};${modifiers + 1}~`;
    }
    // Not with Alt, which AltGr also reports, so a layout's third-level characters pass.
    if (!event.ctrlKey || event.altKey) return null;
    if (event.key === '^' || (event.code === 'Digit6' && event.shiftKey)) return '\x1e';
    if (event.code === 'Digit2' && !event.shiftKey) return '\x00';
    return null;
  }
  term.attachCustomKeyEventHandler((event) => {
    const bytes = xtermBytes(event);
    if (bytes === null) return true;
    // The browser's own use of the key (a paste, scrolling the page) is not wanted either.
    event.preventDefault();
    if (event.type === 'keydown') term.input(bytes, true);
    return false;
  });

  const waiters = [];
  const api = {
    term,
    waits: 0,
    exitStatus: null,
    whenWait(n) {
      if (api.waits >= n) return Promise.resolve(api.waits);
      return new Promise((resolve) => waiters.push({ n, resolve }));
    },
    type,
    keys: [],
    printout() {
      const at = Module._kestora_printout();
      return Module.HEAPU8.slice(at, at + Module._kestora_printout_size());
    },
    pdf(paperName) {
      const name = encoder.encode(String(paperName || ''));
      const at = Module._malloc(name.length + 1);
      Module.HEAPU8.set(name, at);
      Module.HEAPU8[at + name.length] = 0;
      const made = Module._kestora_make_pdf(at);
      Module._free(at);
      if (!made) return new Uint8Array(0);
      const pdfAt = Module._kestora_pdf_bytes();
      return Module.HEAPU8.slice(pdfAt, pdfAt + Module._kestora_pdf_size());
    },
    csv() {
      const tables = [];
      const count = Module._kestora_make_csv();
      const at = Module._kestora_csv_bytes();
      for (let i = 0; i < count; ++i) {
        tables.push(Module.HEAPU8.slice(at + Module._kestora_csv_begin(i), at + Module._kestora_csv_end(i)));
      }
      return tables;
    },
  };
  let started;
  api.ready = new Promise((resolve) => { started = resolve; });
  window.kestora = api;

  function keyWaitReached() {
    api.waits += 1;
    for (let i = waiters.length - 1; i >= 0; --i) {
      if (api.waits >= waiters[i].n) {
        waiters[i].resolve(api.waits);
        waiters.splice(i, 1);
      }
    }
  }

  // A turn for the browser that comes back as soon as it has run what is due: a message to
  // itself, which (unlike a timer) no browser holds back by several milliseconds.
  const channel = new MessageChannel();
  const turns = [];
  channel.port1.onmessage = () => { const next = turns.shift(); if (next) next(); };

  let beeps = null;
  window.kestoraPage = {
    write(bytes, keyWait) {
      term.write(bytes, keyWait ? keyWaitReached : undefined);
    },
    takeInput(heap, into, room) {
      let taken = 0;
      while (input.length > 0 && taken < room) {
        const first = input[0];
        const n = Math.min(first.length, room - taken);
        heap.set(first.subarray(0, n), into + taken);
        taken += n;
        if (n === first.length) input.shift(); else input[0] = first.subarray(n);
      }
      return taken;
    },
    waitForInput(timeoutMs) {
      if (input.length > 0) return Promise.resolve();
      return new Promise((resolve) => {
        let timer = null;
        wakeProgram = () => {
          wakeProgram = null;
          if (timer !== null) clearTimeout(timer);
          resolve();
        };
        if (timeoutMs >= 0) timer = setTimeout(wakeProgram, timeoutMs);
      });
    },
    keyDecoded(code) {
      api.keys.push(code);
    },
    yieldToBrowser() {
      return new Promise((resolve) => { turns.push(resolve); channel.port2.postMessage(0); });
    },
    beep() {
      try {
        beeps = beeps || new AudioContext();
        const tone = beeps.createOscillator();
        const gain = beeps.createGain();
        gain.gain.value = 0.05;
        tone.frequency.value = 800;
        tone.connect(gain).connect(beeps.destination);
        tone.start();
        tone.stop(beeps.currentTime + 0.1);
      } catch (error) {
        // A page that may not make sound yet (no key pressed) stays silent.
      }
    },
    ended(status, line) {
      // Once the terminal has drawn the farewell.
      term.write('', () => {
        api.exitStatus = status;
        document.getElementById('status').textContent = String(status);
        document.getElementById('end-line').textContent = line;
        endElement.hidden = false;
      });
    },
    region() {
      const tags = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language];
      for (const tag of tags) {
        try {
          const region = new Intl.Locale(tag).maximize().region;
          if (region) return region;
        } catch (error) {
          // A tag the browser cannot read says nothing of the region.
        }
      }
      return '';
    },
  };

  function download(bytes, name, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
  }
  document.getElementById('save-printout').addEventListener('click', () => {
    const printout = api.printout();
    if (printout.length === 0) alert('Nothing has been printed yet.');
    else download(printout, 'kestora.prn', 'application/octet-stream');
    term.focus();
  });
  document.getElementById('save-pdf').addEventListener('click', () => {
    const pdf = api.pdf(paperSelect.value);
    if (pdf.length === 0) alert('Nothing has been printed yet: there is no page to make a PDF of.');
    else download(pdf, 'kestora.pdf', 'application/pdf');
    term.focus();
  });
  // A file a report, numbered where there are several, as kestora --csv names them.
  document.getElementById('save-csv').addEventListener('click', () => {
    const tables = api.csv();
    if (tables.length === 0) alert('No report has been printed yet: there are no figures to save.');
    else if (tables.length === 1) download(tables[0], 'kestora.csv', 'text/csv');
    else tables.forEach((table, i) => download(table, `kestora-${i + 1}.csv`, 'text/csv'));
    term.focus();
  });
  // The program again in this page, not a new page: what it printed before stays to be saved.
  // Input typed after the end was for no one.
  document.getElementById('again').addEventListener('click', () => {
    if (api.exitStatus === null) return;
    endElement.hidden = true;
    api.exitStatus = null;
    input.length = 0;
    term.focus();
    try {
      Module._kestora_start_again();
    } catch (error) {
      if (error !== 'unwind') fail(String(error));
    }
  });

  window.Module = {
    print: () => {},
    printErr: () => {},
    onAbort: (what) => fail('an internal error (' + what + ')'),
    onRuntimeInitialized() {
      try {
        const names = Module.UTF8ToString(Module._kestora_paper_names()).split(', ');
        for (const name of new Set(names)) {
          const option = document.createElement('option');
          option.textContent = name;
          paperSelect.appendChild(option);
        }
        term.focus();
        Module.callMain([]);
        started();
      } catch (error) {
        if (error !== 'unwind') fail(String(error));
        else started();
      }
    },
  };
}());
