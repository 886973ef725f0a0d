"""The floor for terminal output: each waited screen written as a cheap change from the one before.

This encoder knows nothing of ncurses. It writes ECMA-48 sequences as xterm-256color and the
terminals like it take them (16 foreground colours, 8 background ones, blink, background colour
erase, REP), choosing at each changed cell the shortest of the cursor moves (CUP, HPA, VPA,
CUF, CUB, CR, or writing over cells that are already right), the fewest colour parameters, an
erase to the end of the line where the rest of a line is blank, and REP for runs of one
printable ASCII character (after a character of several bytes, what is repeated differs from
one terminal that claims to be xterm to the next: tmux repeats nothing). Screens come from `kestora_paint_waits --cells`; paint() gives the bytes of each.
"""

AnsiOfPc = (0, 4, 2, 6, 1, 5, 3, 7)
ROWS, COLS = 25, 80
BLANK = " "


def parse_cells(text):
    """The screens printed by kestora_paint_waits --cells: [(cells, (row, col))]."""
    screens, lines = [], text.splitlines()
    i = 0
    while i < len(lines):
        _, _, row, col = lines[i].split()
        cells = []
        for line in lines[i + 1: i + 1 + ROWS]:
            out = []
            for pair in line.split():
                code, attr = (int(x, 16) for x in pair.split(":"))
                out.append((chr(code), attr))
            cells.append(out)
        screens.append((cells, (int(row), int(col))))
        i += 1 + ROWS
    return screens


def pen_of(attr):
    """(foreground 0-15, background 0-7, blink) as the sixteen-colour terminal shows the attribute."""
    fg = AnsiOfPc[attr & 7] + (attr & 8)
    return fg, AnsiOfPc[(attr >> 4) & 7], bool(attr & 0x80)


def looks_same(shown, target):
    """A blank shows only its background: its foreground and blinking cannot be seen."""
    if shown is None:
        return False
    (sc, (sfg, sbg, sbl)), (tc, (tfg, tbg, tbl)) = shown, target
    if sc != tc or sbg != tbg:
        return False
    return tc == BLANK or (sfg == tfg and sbl == tbl)


def sgr(current, target, blank):
    """The shortest SGR from the current pen to one that shows the target cell."""
    fg, bg, blink = target
    if current is not None and current[1] == bg and (blank or (current[0] == fg and current[2] == blink)):
        return "", current
    if blank and current is not None:
        fg, blink = current[0], current[2]
    parts = []
    if current is None or current[2] != blink:
        parts.append("5" if blink else "25")
    if current is None or current[0] != fg:
        parts.append(str(30 + fg) if fg < 8 else str(90 + fg - 8))
    if current is None or current[1] != bg:
        parts.append(str(40 + bg))
    return "\x1b[" + ";".join(parts) + "m", (fg, bg, blink)


def number(n):
    return "" if n == 1 else str(n)


class Painter:
    def __init__(self):
        self.shown = [[None] * COLS for _ in range(ROWS)]
        self.pen = None
        self.row, self.col = None, None  # col COLS: a wrap is pending after the last column

    def move(self, row, col, target_row):
        if (self.row, self.col) == (row, col):
            return ""
        options = ["\x1b[%s;%sH" % (row + 1, col + 1) if (row, col) != (0, 0) else "\x1b[H"]
        if self.row == row:
            options.append("\x1b[%sG" % number(col + 1))
            if col == 0:
                options.append("\r")
            if self.col is not None and self.col < COLS:
                if col > self.col:
                    options.append("\x1b[%sC" % number(col - self.col))
                    over = None if target_row is None else self.overwrite(row, self.col, col, target_row)
                    if over is not None:
                        options.append(over)
                else:
                    options.append("\x1b[%sD" % number(self.col - col))
        elif self.row is not None:
            if self.col == col:
                options.append("\x1b[%sd" % (row + 1))
                if row > self.row:
                    options.append("\x1b[%sB" % number(row - self.row))
            if col == 0 and row > self.row:
                options.append("\r\x1b[%sB" % number(row - self.row))
        return min(options, key=lambda s: len(s.encode()))

    def overwrite(self, row, start, end, target_row):
        """Writing the cells between as they already are, when the pen shows them right."""
        text = ""
        for c in range(start, end):
            ch, pen = target_row[c]
            if not looks_same(self.shown[row][c], (ch, pen)) or sgr(self.pen, pen, ch == BLANK)[0]:
                return None
            text += ch
        return text

    def paint(self, cells, cursor):
        out = []
        if self.row is None:
            code, self.pen = sgr(None, pen_of(7), False)
            out.append(code + "\x1b[H\x1b[2J")
            self.row, self.col = 0, 0
            self.shown = [[(BLANK, self.pen)] * COLS for _ in range(ROWS)]
        for r in range(ROWS):
            target = [(ch, pen_of(attr)) for ch, attr in cells[r]]
            c = 0
            while c < COLS:
                if looks_same(self.shown[r][c], target[c]):
                    c += 1
                    continue
                out.append(self.move(r, c, target))
                ch, pen = target[c]
                rest = target[c:]
                if all(t[0] == BLANK and t[1][1] == pen[1] for t in rest):
                    changed = sum(1 for i, t in enumerate(rest) if not looks_same(self.shown[r][c + i], t))
                    code, self.pen = sgr(self.pen, pen, True)
                    if changed > 3:
                        out.append(code + "\x1b[K")
                        for i in range(c, COLS):
                            self.shown[r][i] = (BLANK, self.pen)
                        self.row, self.col = r, c
                        break
                code, self.pen = sgr(self.pen, pen, ch == BLANK)
                run = 1
                while c + run < COLS and target[c + run][0] == ch and not sgr(self.pen, target[c + run][1], ch == BLANK)[0]:
                    run += 1
                rep = "\x1b[%db" % (run - 1)
                if run > 1 and " " <= ch <= "~" and len(rep) < run - 1:
                    out.append(code + ch + rep)
                else:
                    run = 1
                    out.append(code + ch)
                for i in range(c, c + run):
                    self.shown[r][i] = (ch, self.pen)
                c += run
                self.row, self.col = r, c
        out.append(self.move(cursor[0], cursor[1], None))
        self.row, self.col = cursor
        return "".join(out).encode()


def paint(screens):
    """The bytes that paint each screen as a change from the one before, the first on a cleared one."""
    painter = Painter()
    return [painter.paint(cells, cursor) for cells, cursor in screens]
