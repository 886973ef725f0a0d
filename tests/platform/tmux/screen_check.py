#!/usr/bin/env python3
"""Reads a tmux pane capture (capture-pane -p -e -N) as cells and checks it against a golden
screen in the tests' text form:

    cursor R,C
    |<80 characters>|     25 rows, code page 437 shown as Unicode
    attributes w=07 r=70 ...   (optional) legend: letter = attribute byte in hex
    |<80 letters>|        25 rows, one legend letter per cell, '?' for any attribute

Attribute bytes are compared as the terminal must show them in the given colour mode:
  sixteen  16 colours: the bright foreground as colours 8-15
  eight    8 colours: the bright foreground as bold
  mono     no colours: a lit background as reverse video, the bright bit as bold
"+bright" after sixteen or eight (KESTORA_SCREEN=bright) first lights the foreground colours 1-7.
Blink (bit 7) is blink in every mode. Code 0 (shown as U+2400 in the text form) is a blank.

  screen_check.py compare GOLDEN MODE [--cursor R,C] [--outside] [--origin R,C] [--blanks-by-background]
  screen_check.py dump MODE [--cursor R,C]                                       < capture
  screen_check.py text                                                           < capture

compare exits 0 on a match and prints the differences otherwise; --origin gives the pane's row
and column of the screen's top-left cell (0,0 unless given; the cursor is read relative to it);
--outside also requires every cell around the screen to be a black blank; --blanks-by-background
compares only the background of a blank that is not in reverse video, all that it shows (tmux
leaves out the rest of an erased cell that it draws). dump prints the capture in the
golden form (attributes as the mode shows them); text prints the characters only.
"""
import sys

ROWS, COLS = 25, 80
PC_TO_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]
ANSI_TO_PC = [PC_TO_ANSI.index(i) for i in range(8)]


class Style:
    __slots__ = ("fg", "bg", "bold", "blink", "reverse")

    def __init__(self, fg=None, bg=None, bold=False, blink=False, reverse=False):
        self.fg, self.bg, self.bold, self.blink, self.reverse = fg, bg, bold, blink, reverse

    def copy(self):
        return Style(self.fg, self.bg, self.bold, self.blink, self.reverse)

    def key(self):
        return (self.fg, self.bg, self.bold, self.blink, self.reverse)

    def __eq__(self, other):
        return self.key() == other.key()

    def __repr__(self):
        parts = ["fg=%s" % self.fg, "bg=%s" % self.bg]
        parts += [name for name in ("bold", "blink", "reverse") if getattr(self, name)]
        return "(" + " ".join(parts) + ")"


def expected_style(attr, mode):
    fg, bg, blink = attr & 0x0F, (attr >> 4) & 7, bool(attr & 0x80)
    if mode.endswith("+bright"):
        mode = mode[:-len("+bright")]
        if mode != "mono" and fg != 0:
            fg |= 8
    if mode == "sixteen":
        return Style(PC_TO_ANSI[fg & 7] + (fg & 8), PC_TO_ANSI[bg], False, blink, False)
    if mode == "eight":
        return Style(PC_TO_ANSI[fg & 7], PC_TO_ANSI[bg], bool(fg & 8), blink, False)
    if mode == "mono":
        return Style(None, None, bool(fg & 8), blink, bg != 0)
    raise SystemExit("unknown colour mode " + mode)


def attribute_of(style, mode):
    """The attribute byte a cell's style stands for (for dumps)."""
    blink = 0x80 if style.blink else 0
    if mode == "mono":
        return (0x70 if style.reverse else 0x07) | (0x08 if style.bold else 0) | blink
    fg = style.fg if style.fg is not None else 7
    bg = style.bg if style.bg is not None else 0
    pc_fg = ANSI_TO_PC[fg & 7] | (8 if fg >= 8 or style.bold else 0)
    return pc_fg | (ANSI_TO_PC[bg & 7] << 4) | blink


def apply_sgr(style, params):
    values = [int(p) if p.isdigit() else 0 for p in params.split(";")] if params else [0]
    i = 0
    while i < len(values):
        v = values[i]
        if v == 0:
            style.fg = style.bg = None
            style.bold = style.blink = style.reverse = False
        elif v == 1:
            style.bold = True
        elif v == 22:
            style.bold = False
        elif v == 5:
            style.blink = True
        elif v == 25:
            style.blink = False
        elif v == 7:
            style.reverse = True
        elif v == 27:
            style.reverse = False
        elif 30 <= v <= 37:
            style.fg = v - 30
        elif 90 <= v <= 97:
            style.fg = v - 90 + 8
        elif v == 39:
            style.fg = None
        elif 40 <= v <= 47:
            style.bg = v - 40
        elif 100 <= v <= 107:
            style.bg = v - 100 + 8
        elif v == 49:
            style.bg = None
        elif v in (38, 48) and i + 1 < len(values):
            if values[i + 1] == 5 and i + 2 < len(values):
                colour = values[i + 2]
                if v == 38:
                    style.fg = colour
                else:
                    style.bg = colour
                i += 2
            elif values[i + 1] == 2:
                i += 4  # direct colour: never sent by the backend
        i += 1


# The terminal's line-drawing set (DEC special graphics), which tmux marks with SO and SI in
# its captures, as the Unicode characters it shows.
LINE_DRAWING = {
    "j": "\u2518", "k": "\u2510", "l": "\u250c", "m": "\u2514", "n": "\u253c", "q": "\u2500",
    "t": "\u251c", "u": "\u2524", "v": "\u2534", "w": "\u252c", "x": "\u2502", "a": "\u2592",
    "0": "\u2588", "`": "\u25c6", "f": "\u00b0", "g": "\u00b1", "~": "\u00b7", "h": "\u2591",
}


def parse_capture(text):
    """Rows of (character, Style) cells."""
    rows = []
    style = Style()
    line_drawing = False
    for line in text.split("\n"):
        cells = []
        i = 0
        while i < len(line):
            c = line[i]
            if c == "\x0e" or c == "\x0f":
                line_drawing = c == "\x0e"
                i += 1
                continue
            if c == "\x1b" and i + 2 < len(line) and line[i + 1] in "()":
                line_drawing = line[i + 2] == "0"
                i += 3
                continue
            if c == "\x1b" and i + 1 < len(line) and line[i + 1] == "[":
                j = i + 2
                while j < len(line) and not ("\x40" <= line[j] <= "\x7e"):
                    j += 1
                if j < len(line) and line[j] == "m":
                    apply_sgr(style, line[i + 2:j])
                i = j + 1
                continue
            if c == "\x1b":
                i += 2  # a charset or other two-byte escape
                continue
            if line_drawing:
                c = LINE_DRAWING.get(c, c)
            cells.append((c, style.copy()))
            i += 1
        rows.append(cells)
    if rows and rows[-1] == []:
        rows.pop()
    return rows


def read_golden(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    header = lines[0].split()
    if len(header) != 2 or header[0] != "cursor":
        raise SystemExit(path + ": no cursor line")
    cursor = tuple(int(x) for x in header[1].split(","))
    text = [line[1:-1] for line in lines[1:1 + ROWS]]
    legend, attributes = None, None
    if len(lines) > 1 + ROWS and lines[1 + ROWS].startswith("attributes"):
        legend = {}
        for entry in lines[1 + ROWS].split()[1:]:
            legend[entry[0]] = int(entry[2:], 16)
        attributes = [line[1:-1] for line in lines[2 + ROWS:2 + 2 * ROWS]]
    return cursor, text, legend, attributes


def parse_cursor(args):
    if "--cursor" in args:
        r, c = args[args.index("--cursor") + 1].split(",")
        return int(r), int(c)
    return None


def compare(args, capture):
    golden_path, mode = args[0], args[1]
    cursor, text, legend, attributes = read_golden(golden_path)
    top, left = (int(x) for x in args[args.index("--origin") + 1].split(",")) if "--origin" in args else (0, 0)
    pane = parse_capture(capture)
    rows = [row[left:] for row in pane[top:]]
    problems = []
    actual_cursor = parse_cursor(args)
    if actual_cursor is not None:
        actual_cursor = (actual_cursor[0] - top, actual_cursor[1] - left)
    if actual_cursor is not None and actual_cursor != cursor:
        problems.append("cursor: expected %d,%d got %d,%d" % (cursor + actual_cursor))
    for r in range(ROWS):
        row = rows[r] if r < len(rows) else []
        want_text = text[r] if r < len(text) else ""
        got_text = "".join(c for c, _ in row[:COLS])
        mismatch = []
        for col in range(COLS):
            want = want_text[col] if col < len(want_text) else " "
            if want == "\u2400":
                want = " "
            got, style = row[col] if col < len(row) else (" ", Style())
            if got != want:
                mismatch.append(col)
                continue
            if attributes is not None:
                letter = attributes[r][col] if col < len(attributes[r]) else "?"
                if letter == "?":
                    continue
                expected = expected_style(legend[letter], mode)
                if got == " " and not expected.reverse and "--blanks-by-background" in args:
                    if style.bg != expected.bg:
                        problems.append("row %d col %d blank: expected the background %s (attribute %02X), got %s"
                                        % (r, col, expected.bg, legend[letter], style.bg))
                    continue
                if style != expected:
                    problems.append("row %d col %d %r: expected %r (attribute %02X), got %r"
                                    % (r, col, got, expected, legend[letter], style))
        if mismatch:
            marker = "".join("^" if c in mismatch else " " for c in range(COLS))
            problems.append("row %d expected |%s|\n       actual |%s|\n               %s"
                            % (r, want_text, got_text, marker))
    if "--outside" in args:
        black = expected_style(0x07, mode)
        for r, row in enumerate(pane):
            for col, (c, style) in enumerate(row):
                if top <= r < top + ROWS and left <= col < left + COLS:
                    continue
                if c != " " or style.bg != black.bg:
                    problems.append("outside cell %d,%d is %r %r, not a black blank" % (r, col, c, style))
                    break
    if problems:
        print("\n".join(problems[:40]))
        if len(problems) > 40:
            print("... and %d more" % (len(problems) - 40))
        return 1
    return 0


def dump(args, capture):
    mode = args[0]
    rows = parse_capture(capture)
    cursor = parse_cursor(args) or (0, 0)
    out = ["cursor %d,%d" % cursor]
    letters = {}
    grid = []
    for r in range(ROWS):
        row = rows[r] if r < len(rows) else []
        cells = [row[c] if c < len(row) else (" ", Style()) for c in range(COLS)]
        out.append("|" + "".join(c for c, _ in cells) + "|")
        grid.append([attribute_of(style, mode) for _, style in cells])
    preferred = {0x07: "w", 0x0F: "W", 0x09: "B", 0x01: "b", 0x70: "r", 0x00: "k", 0x18: "e", 0x10: "u"}
    free = [c for c in "acdfghijlmnopqstvxyz" if c not in preferred.values()]
    for row in grid:
        for attr in row:
            if attr not in letters:
                letters[attr] = preferred.get(attr) or free.pop(0)
    out.append("attributes " + " ".join("%s=%02X" % (letters[a], a) for a in sorted(letters)))
    for row in grid:
        out.append("|" + "".join(letters[a] for a in row) + "|")
    print("\n".join(out))
    return 0


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    capture = sys.stdin.buffer.read().decode("utf-8", errors="replace")
    command, args = sys.argv[1], sys.argv[2:]
    if command == "compare":
        return compare(args, capture)
    if command == "dump":
        return dump(args, capture)
    if command == "text":
        for row in parse_capture(capture):
            print("".join(c for c, _ in row).rstrip())
        return 0
    raise SystemExit(__doc__)


if __name__ == "__main__":
    sys.exit(main())
