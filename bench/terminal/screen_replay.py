"""Replays bytes written to a terminal through pyte (Debian: python3-pyte) and reads the cells.

pyte 0.8 leaves out some of what the terminals KESTORA runs on do, and ncurses uses all of it
for xterm-256color; the screen class here adds it:
  - erasing, inserting and deleting characters and scrolling fill with the current background (the terminfo flag bce), where pyte
    erases only the cells it has stored and scrolls in cells of the default colours;
  - REP (CSI n b, repeat the last character) and SU (CSI n S, scroll up n lines);
  - the bright foregrounds (SGR 90 to 97) are colours, not bold.
A cell is read as (character, foreground, background, bold, reverse): pyte keeps no blink. The
foreground and boldness of a blank that is not in reverse video cannot be seen and read as None.
"""
import sys

try:
    import pyte
except ImportError:  # a Python of its own (pyenv, venv) does not see Debian's packages
    sys.path.append("/usr/lib/python3/dist-packages")
    import pyte

ROWS, COLS = 25, 80


class BceScreen(pyte.Screen):
    def __init__(self, columns=COLS, lines=ROWS):
        super().__init__(columns, lines)
        self.last_char = None

    def blank(self):
        return self.cursor.attrs._replace(data=" ")

    def fill_line(self, y):
        line = self.buffer[y]
        blank = self.blank()
        for x in range(self.columns):
            line[x] = blank

    def draw(self, data):
        super().draw(data)
        if data:
            self.last_char = data[-1]

    BRIGHT = {90 + i: "bright" + name for i, name in enumerate(
        ("black", "red", "green", "brown", "blue", "magenta", "cyan", "white"))}

    def select_graphic_rendition(self, *attrs, **kwargs):
        # pyte takes the bright colours (90 to 97) as bold ones; a terminal shows them as colours.
        bright = [a for a in attrs if a in self.BRIGHT]
        rest = [a for a in attrs if a not in self.BRIGHT]
        if rest or not bright:
            super().select_graphic_rendition(*rest, **kwargs)
        for a in bright:
            self.cursor.attrs = self.cursor.attrs._replace(fg=self.BRIGHT[a])

    def erase_in_display(self, how=0, *args, **kwargs):
        if how == 0:
            rows = range(self.cursor.y + 1, self.lines)
        elif how == 1:
            rows = range(self.cursor.y)
        else:
            rows = range(self.lines)
        self.dirty.update(rows)
        for y in rows:
            self.fill_line(y)
        if how in (0, 1):
            self.erase_in_line(how)

    def index(self):
        top, bottom = self.margins or (0, self.lines - 1)
        scrolls = self.cursor.y == bottom
        super().index()
        if scrolls:
            self.fill_line(bottom)

    def reverse_index(self):
        top, bottom = self.margins or (0, self.lines - 1)
        scrolls = self.cursor.y == top
        super().reverse_index()
        if scrolls:
            self.fill_line(top)

    def insert_lines(self, count=None):
        count = count or 1
        top, bottom = self.margins or (0, self.lines - 1)
        y = self.cursor.y
        super().insert_lines(count)
        if top <= y <= bottom:
            for row in range(y, min(y + count, bottom + 1)):
                self.fill_line(row)

    def delete_lines(self, count=None):
        count = count or 1
        top, bottom = self.margins or (0, self.lines - 1)
        y = self.cursor.y
        super().delete_lines(count)
        if top <= y <= bottom:
            for row in range(max(bottom - count + 1, y), bottom + 1):
                self.fill_line(row)

    def insert_characters(self, count=None):
        count = count or 1
        x = self.cursor.x
        super().insert_characters(count)
        line, blank = self.buffer[self.cursor.y], self.blank()
        for col in range(x, min(x + count, self.columns)):
            line[col] = blank

    def delete_characters(self, count=None):
        count = count or 1
        super().delete_characters(count)
        line, blank = self.buffer[self.cursor.y], self.blank()
        for col in range(max(self.columns - count, self.cursor.x), self.columns):
            line[col] = blank

    def repeat_last(self, count=None, *args, **kwargs):
        if self.last_char is not None:
            self.draw(self.last_char * (count or 1))

    def scroll_up(self, count=None, *args, **kwargs):
        top, bottom = self.margins or (0, self.lines - 1)
        x, y = self.cursor.x, self.cursor.y
        self.cursor.y = bottom
        for _ in range(count or 1):
            self.index()
        self.cursor.x, self.cursor.y = x, y


class ReplayStream(pyte.ByteStream):
    csi = dict(pyte.ByteStream.csi, b="repeat_last", S="scroll_up")


def seen(c):
    if c.data == " " and not c.reverse:
        return (" ", None, c.bg, None, False)
    return (c.data, c.fg, c.bg, c.bold, c.reverse)


class Replay:
    """A terminal fed byte by byte; cells() reads what it shows."""

    def __init__(self):
        self.screen = BceScreen()
        self.stream = ReplayStream(self.screen)

    def feed(self, data):
        self.stream.feed(data)

    def cells(self):
        rows = []
        for y in range(ROWS):
            line = self.screen.buffer[y]
            rows.append(tuple(seen(line[x]) for x in range(COLS)))
        return tuple(rows)

    def cursor(self):
        return self.screen.cursor.y, self.screen.cursor.x


def screens_at(chunks, marks):
    """The cells shown after the bytes of chunks[:mark] for every mark, in order."""
    replay, out, start = Replay(), [], 0
    for mark in marks:
        for data in chunks[start:mark]:
            replay.feed(data)
        start = mark
        out.append(replay.cells())
    return out


def differences(a, b, limit=5):
    """How many cells differ between two lists of screens, and the first few."""
    count, first = 0, []
    for i, (x, y) in enumerate(zip(a, b)):
        for r in range(ROWS):
            if x[r] == y[r]:
                continue
            for c in range(COLS):
                if x[r][c] != y[r][c]:
                    count += 1
                    if len(first) < limit:
                        first.append((i, r, c, x[r][c], y[r][c]))
    return count + abs(len(a) - len(b)) * ROWS * COLS, first
