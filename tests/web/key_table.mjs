// The PC keyboard as the page must deliver it: each key a browser can press (puppeteer's key
// names, with the modifiers held) and the key code the program must get for it, as a PC's
// keyboard gives it (runtime/keycode.h). The codes are written out here from the PC's table,
// not taken from the decoder, which is what is tested.
const Fn = (n) => `F${n}`;
const range = (from, to) => Array.from({ length: to - from + 1 }, (_, i) => from + i);

// F1 to F10 are consecutive scan codes in each shift state; F11 and F12 came later.
const functionKeys = [];
for (const [modifiers, first, f11] of [[[], 0x3b, 0x85], [["Shift"], 0x54, 0x87], [["Control"], 0x5e, 0x89],
                                        [["Alt"], 0x68, 0x8b]]) {
  for (const n of range(1, 10)) functionKeys.push([Fn(n), modifiers, (first + n - 1) << 8]);
  functionKeys.push([Fn(11), modifiers, f11 << 8], [Fn(12), modifiers, (f11 + 1) << 8]);
}

const editingBlock = [
  // key         plain   Shift   Ctrl    Alt
  ["Home",       0x4700, 0x4700, 0x7700, 0x9700],
  ["ArrowUp",    0x4800, 0x4800, 0x8d00, 0x9800],
  ["PageUp",     0x4900, 0x4900, 0x8400, 0x9900],
  ["ArrowLeft",  0x4b00, 0x4b00, 0x7300, 0x9b00],
  ["ArrowRight", 0x4d00, 0x4d00, 0x7400, 0x9d00],
  ["End",        0x4f00, 0x4f00, 0x7500, 0x9f00],
  ["ArrowDown",  0x5000, 0x5000, 0x9100, 0xa000],
  ["PageDown",   0x5100, 0x5100, 0x7600, 0xa100],
  ["Insert",     0x5200, 0x5200, 0x9200, 0xa200],
  ["Delete",     0x5300, 0x5300, 0x9300, 0xa300],
].flatMap(([key, plain, shift, ctrl, alt]) =>
  [[key, [], plain], [key, ["Shift"], shift], [key, ["Control"], ctrl], [key, ["Alt"], alt]]);

const letters = "abcdefghijklmnopqrstuvwxyz";
const ctrlLetters = Array.from(letters, (c, i) => [`Key${c.toUpperCase()}`, ["Control"], i + 1]);

export const KEY_TABLE = [
  ...functionKeys,
  ...editingBlock,
  ["Enter", [], 0x0d],
  ["Tab", [], 0x09],
  ["Tab", ["Shift"], 0x0f00],
  ["Backspace", [], 0x08],
  ["Escape", [], 0x1b],
  ["Space", [], 0x20],
  // Ctrl with a letter is its control character (Ctrl-H is Backspace's code, Ctrl-I Tab's,
  // Ctrl-M Enter's), the browser's own Ctrl-W, Ctrl-N and Ctrl-T included.
  ...ctrlLetters,
  ["BracketLeft", ["Control"], 0x1b],
  ["Backslash", ["Control"], 0x1c],
  ["BracketRight", ["Control"], 0x1d],
  ["Digit6", ["Control", "Shift"], 0x1e],
  ["Minus", ["Control", "Shift"], 0x1f],
  ["Digit2", ["Control"], 0x0300],
  ["Space", ["Control"], 0x0300],
  // Characters, plain and shifted.
  ["KeyA", [], 0x61],
  ["KeyZ", ["Shift"], 0x5a],
  ["Digit5", [], 0x35],
  ["Period", [], 0x2e],
  ["Comma", [], 0x2c],
  ["Slash", ["Shift"], 0x3f],
];

// Letters of code page 437 beyond ASCII, typed as the characters a keyboard layout gives.
export const CHARACTER_TABLE = [
  ["é", 0x82], ["ü", 0x81], ["ñ", 0xa4], ["Ä", 0x8e], ["ç", 0x87], ["à", 0x85], ["ß", 0xe1], ["£", 0x9c],
  ["½", 0xab], ["°", 0xf8],
];

export function keyName(key, modifiers) {
  return [...modifiers.map((m) => (m === "Control" ? "Ctrl" : m)), key].join("+");
}

// Keys that xterm.js keeps or changes on the way from the browser's key event: Shift with PgUp,
// PgDn and Ins (its scrollback and paste), Ctrl-Ins (its copy), Alt with PgUp, PgDn and Ins
// (sent without the Alt), Ctrl-^ and Ctrl-2. The page sends them itself; a terminal of
// xterm.js alone, as the ring's stand-in page has, does not deliver them. Listed so the ring
// says so without failing; one that arrives as its code fails the ring until it is taken off.
export const XTERM_GAPS = new Set(["Shift+PageUp", "Shift+PageDown", "Shift+Insert", "Ctrl+Insert", "Alt+PageUp",
                                   "Alt+PageDown", "Alt+Insert", "Ctrl+Shift+Digit6", "Ctrl+Digit2"]);

// Keys the program's page does not deliver yet: none.
export const PAGE_GAPS = new Set();
