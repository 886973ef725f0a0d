#!/usr/bin/env python3
"""The terminal writer as a table of behaviour: what it writes shows the screen model.

writer_sessions paints the screens that scripted sessions waited at (the title and menu, a
loan payment, a 30-year amortization with a pause at every year end, a savings projection
with pauses, and screens of every character in every attribute) through the real writer, for
each terminal type, locale and colour choice of the table below. Its bytes are replayed here
through pyte (Debian: python3-pyte), with the fixes of bench/terminal/screen_replay.py, and at
every wait each cell the terminal shows must be the model's, as the mode shows it:

  sixteen     the PC foreground as one of sixteen colours, the background as one of eight;
  eight       the bright half of the foreground as bold;
  monochrome  (NO_COLOR) no colours: a lit background is reverse video, a bright foreground bold;
  blink       in every mode, where the attribute has it;
  characters  in a UTF-8 locale the code page character's Unicode look-alike; in the C locale
              only ASCII bytes, the box characters, shades and block drawn from the terminal's
              line-drawing set where its acsc string has them, otherwise an ASCII look-alike;
  the cursor  where the model has it;
  a larger terminal  the program's 80 x 25 in its middle (its top left with KESTORA_SCREEN=corner),
              blanks on black around it;
  repeats     the terminal's repeat (CSI n b) only after a printable ASCII byte.

A blank that is not in reverse video shows only its background, so only that is compared. The
emulator is as strict as each terminal's description: where it has no bce, an erase leaves the
default colours, whatever the current ones. In the C locale every byte must be ASCII, and in a
UTF-8 locale valid UTF-8. Each session is painted by a writer of its own, whole at the first
wait and again half way through (as after a stop), otherwise by changes only.

    writer_replay_test.py PATH-OF-WRITER_SESSIONS
"""
import concurrent.futures
import os
import subprocess
import sys

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
sys.path.insert(0, os.path.join(SOURCE, "bench", "terminal"))
try:
    import screen_replay
except ImportError:
    print("SKIP: pyte (Debian: python3-pyte) is not installed, so the writer's bytes cannot be replayed")
    sys.exit(77)
pyte = screen_replay.pyte

ROWS, COLS = 25, 80

# Keys typed from the title to the farewell ("\r" is Enter). A field whose last position is
# typed is left by itself, so such a field takes no Enter.
SESSIONS = [
    ("title and menu", "  0 "),
    ("loan payment", "  2100000\r9.5\r\r30M N\r "),
    # 100,000 at 9.5 % paid off with 840.85 a month from January 1990, not printed, pausing at
    # each of the 30 year ends; then the closing prompt, Enter at the menu and the farewell.
    ("30-year amortization", "  3100000\r9.5\r840.85\r1\r1990MNY" + " " * 31 + "\r "),
    ("savings projection", "  11000\r100\r3\r6\r101\r2000NY" + " " * 11 + "\r "),
    ("palette", ""),
]

# Terminal type, the colours it has, locale, NO_COLOR, rows, columns and KESTORA_SCREEN.
TERMINALS = [("xterm-256color", "sixteen"), ("screen", "eight"), ("tmux-256color", "sixteen"), ("linux", "eight"),
             ("screen-256color", "sixteen"), ("xterm", "eight")]
CASES = [(term, colours, locale, no_color, ROWS, COLS, "")
         for term, colours in TERMINALS for locale in ("C.UTF-8", "C") for no_color in (False, True)]
# Larger terminals, with and without an erase that keeps the colours (bce), the screen centred
# (rounded towards the top left) or in the corner.
CASES += [("xterm-256color", "sixteen", "C.UTF-8", False, 30, 100, ""), ("screen", "eight", "C", False, 27, 81, ""),
          ("linux", "eight", "C", True, 26, 90, ""), ("xterm-256color", "sixteen", "C.UTF-8", False, 40, 120, ""),
          ("screen", "eight", "C", False, 31, 87, "corner"), ("linux", "eight", "C.UTF-8", False, 40, 120, "corner")]
# The dark foreground colours lit, in sixteen and eight colours, and without colours (no change).
CASES += [("xterm-256color", "sixteen", "C.UTF-8", False, ROWS, COLS, "bright"),
          ("linux", "eight", "C", False, ROWS, COLS, "bright"),
          ("xterm-256color", "sixteen", "C.UTF-8", True, ROWS, COLS, "bright"),
          ("screen", "eight", "C", False, 31, 87, "corner,bright")]

PC_COLOURS = ["black", "blue", "green", "cyan", "red", "magenta", "brown", "white"]
# What each line-drawing glyph of the writer (terminal/cell_style.h, in its order from 1) is
# drawn as, and the VT100 character that a terminal's acsc string maps for it.
LINE_GLYPHS = [None, ("─", "q"), ("│", "x"), ("┌", "l"), ("┐", "k"), ("└", "m"), ("┘", "j"), ("├", "t"),
               ("┤", "u"), ("┬", "w"), ("┴", "v"), ("┼", "n"), ("▒", "a"), ("█", "0")]


class Terminal(screen_replay.BceScreen):
    """The emulator, as strict as the terminal's description: where it lacks bce, what is
    erased takes the default colours, not the current ones. And with blink: pyte keeps none,
    so SGR 5 and 25 are kept in its strikethrough field, which nothing here sets otherwise."""

    def __init__(self, columns, lines, bce):
        super().__init__(columns, lines)
        self.bce = bce
        self.repeats_unsafe = []

    def blank(self):
        return super().blank() if self.bce else self.default_char

    def erase_in_line(self, how=0, *args, **kwargs):
        self.dirty.add(self.cursor.y)
        columns = {0: range(self.cursor.x, self.columns), 1: range(self.cursor.x + 1)}.get(how, range(self.columns))
        line, blank = self.buffer[self.cursor.y], self.blank()
        for x in columns:
            line[x] = blank

    def erase_characters(self, count=None, *args, **kwargs):
        self.dirty.add(self.cursor.y)
        line, blank = self.buffer[self.cursor.y], self.blank()
        for x in range(self.cursor.x, min(self.cursor.x + (count or 1), self.columns)):
            line[x] = blank

    def select_graphic_rendition(self, *attrs, **kwargs):
        super().select_graphic_rendition(*({5: 9, 25: 29}.get(a, a) for a in attrs), **kwargs)

    def repeat_last(self, count=None, *args, **kwargs):
        # A terminal repeats a character of several bytes in a way of its own (tmux: not at all).
        if self.last_char is not None and not " " <= self.last_char <= "~":
            self.repeats_unsafe.append(self.last_char)
        super().repeat_last(count, *args, **kwargs)


class Stream(pyte.Stream):
    csi = dict(pyte.Stream.csi, b="repeat_last", S="scroll_up")


def seen(char, fg, bg, bold, reverse, blink):
    if char == " " and not reverse:
        return (" ", None, bg, None, False, None)
    return (char, fg, bg, bool(bold), bool(reverse), bool(blink))


class Seen(dict):
    """What a cell of the emulator shows, kept for every cell value met."""

    def __missing__(self, c):
        shown = self[c] = seen(c.data, c.fg, c.bg, c.bold, c.reverse, c.strikethrough)
        return shown


def tput(term, capability):
    done = subprocess.run(["tput", "-T", term, capability], capture_output=True)
    return done.stdout.decode("latin-1") if done.returncode == 0 else None


def line_set(term):
    """The VT100 line-drawing characters the terminal has: its acsc pairs, if it can select them."""
    acsc = tput(term, "acsc")
    if not acsc or tput(term, "smacs") is None:
        return {}
    return {acsc[i]: acsc[i + 1] for i in range(0, len(acsc) - 1, 2)}


class Expectation:
    def __init__(self, mode, utf8, lines, cols, left, bright):
        self.mode, self.utf8, self.lines, self.cols, self.left, self.bright, self.known, self.rows = \
            mode, utf8, lines, cols, left, bright, {}, {}

    def style(self, attr):
        fg, bg, blink = attr & 0x0F, (attr >> 4) & 7, bool(attr & 0x80)
        if self.bright and self.mode != "monochrome" and fg != 0:
            fg |= 8  # blue to light grey as their lit versions; black stays
        if self.mode == "sixteen":
            return (("bright" if fg & 8 else "") + PC_COLOURS[fg & 7], PC_COLOURS[bg], False, False, blink)
        if self.mode == "eight":
            return (PC_COLOURS[fg & 7], PC_COLOURS[bg], bool(fg & 8), False, blink)
        return ("default", "default", bool(fg & 8), bg != 0, blink)

    def cell(self, text):
        shown = self.known.get(text)
        if shown is None:
            unicode, attr, line, ascii = (int(part, 16) for part in text.split(":"))
            if self.utf8:
                char = chr(unicode)
            elif line and self.lines.get(LINE_GLYPHS[line][1]) == LINE_GLYPHS[line][1]:
                char = LINE_GLYPHS[line][0]
            else:
                char = chr(ascii)
            fg, bg, bold, reverse, blink = self.style(attr)
            shown = self.known[text] = seen(char, fg, bg, bold, reverse, blink)
        return shown

    def outside(self):
        return seen(" ", None, "default" if self.mode == "monochrome" else "black", None, False, None)

    def row(self, text):
        """A row of the model as the terminal shows it, blanks beyond the model's columns."""
        shown = self.rows.get(text)
        if shown is None:
            shown = [self.outside()] * self.left if text else []
            shown += [self.cell(cell) for cell in text.split(" ")] if text else []
            shown += [self.outside()] * (self.cols - len(shown))
            shown = self.rows[text] = shown
        return shown


def run_case(helper, case):
    term, colours, locale, no_color, rows, cols, placement = case
    name = f"{term}, {locale}{', NO_COLOR' if no_color else ''}, {rows}x{cols}{', ' + placement if placement else ''}"
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TERM": term, "LC_ALL": locale,
           "KESTORA_SCREEN": placement}
    words = placement.split(",")
    top, left = (0, 0) if "corner" in words else ((rows - ROWS) // 2, (cols - COLS) // 2)
    if no_color:
        env["NO_COLOR"] = "1"
    keys = [f"{label}={keys}" for label, keys in SESSIONS]
    done = subprocess.run([helper, str(rows), str(cols)] + keys, capture_output=True, env=env)
    if done.returncode != 0:
        return [f"{name}: writer_sessions failed ({done.returncode}): {done.stderr.decode(errors='replace')}"]
    lines = done.stdout.decode().split("\n")
    _, mode, encoding = lines[0].split()
    want_mode = "monochrome" if no_color else colours
    want_encoding = "utf8" if locale.endswith("UTF-8") else "ascii"
    if (mode, encoding) != (want_mode, want_encoding):
        return [f"{name}: painted in {mode} {encoding}, not {want_mode} {want_encoding}"]
    expect = Expectation(mode, encoding == "utf8", line_set(term), cols, left, "bright" in words)
    bce = subprocess.run(["tput", "-T", term, "bce"]).returncode == 0
    shows = Seen()

    failures, waits, at = [], 0, 1
    screen = stream = None
    session = None
    while at < len(lines) and lines[at]:
        words = lines[at].split(" ")
        if words[0] == "session":
            session = lines[at][len("session "):]
            screen = Terminal(cols, rows, bce)
            stream = Stream(screen)
            stream.use_utf8 = False  # the line-drawing set is honoured in either encoding
            count = 0
            at += 1
            continue
        _, row, col, how, data = words
        count += 1
        waits += 1
        where = f"{name}: {session}, wait {count} ({how})"
        raw = bytes.fromhex(data)
        try:
            stream.feed(raw.decode("utf-8" if expect.utf8 else "ascii"))
        except UnicodeDecodeError as error:
            failures.append(f"{where}: bytes the locale cannot show: {error}")
            break
        model = lines[at + 1:at + 1 + ROWS]
        at += 1 + ROWS
        differing = []
        for y in range(rows):
            shown = list(map(shows.__getitem__, map(screen.buffer[y].__getitem__, range(cols))))
            wanted = expect.row(model[y - top] if 0 <= y - top < ROWS else "")
            if shown != wanted:
                differing += [(y, x, wanted[x], shown[x]) for x in range(cols) if shown[x] != wanted[x]]
        if differing:
            failures.append(f"{where}: {len(differing)} cells differ, first (row, column, model, terminal): "
                            + "; ".join(map(str, differing[:3])))
        if (screen.cursor.y, screen.cursor.x) != (top + int(row), left + int(col)):
            failures.append(f"{where}: the cursor is at {(screen.cursor.y, screen.cursor.x)}, "
                            f"not {(top + int(row), left + int(col))}")
        if screen.repeats_unsafe:
            failures.append(f"{where}: the terminal's repeat follows {screen.repeats_unsafe[0]!r}, not an ASCII byte")
            screen.repeats_unsafe.clear()
        if len(failures) >= 5:
            break
    if not failures and waits == 0:
        failures.append(f"{name}: no wait was painted")
    return failures


def replay_all(helper):
    """The failures of every case, the cases side by side in a pool of processes where the
    machine can make one: the pool's locks are POSIX semaphores, which need /dev/shm as a
    tmpfs the user may write. Elsewhere the cases run one after another, in a few seconds."""
    try:
        pool = concurrent.futures.ProcessPoolExecutor(min(len(CASES), os.cpu_count() or 1))
    except OSError as error:
        print(f"the cases run one after another: no pool of processes here ({error.strerror})")
        return sum((run_case(helper, case) for case in CASES), [])
    with pool:
        return sum(pool.map(run_case, [helper] * len(CASES), CASES), [])


def main():
    helper = os.path.abspath(sys.argv[1])
    failures = replay_all(helper)
    for failure in failures:
        print("FAIL", failure)
    if failures:
        return 1
    print(f"{len(CASES)} terminal cases of {len(SESSIONS)} sessions each show the screen model at every wait")
    return 0


if __name__ == "__main__":
    sys.exit(main())
