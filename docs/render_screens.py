#!/usr/bin/env python3
"""The README's pictures of the program: golden screens drawn as SVG, cell by cell.

Each picture is one golden screen of the tests (tests/*/golden/*.screen, the screens the
program itself is checked against), drawn exactly as its cells are: 80 columns by 25 rows of
characters in their foreground colours on their background colours, in the PC's sixteen text
colours. The box characters are drawn as lines, so that the frames join whatever font shows
the rest; every other character is placed in its own cell.

  render_screens.py           writes every picture into docs/
  render_screens.py --check   exits 1, naming them, when the SVG files in docs/ are not exactly
                              the pictures rendered from the goldens (a picture out of date,
                              missing, or an SVG the list does not name), or when a rendered
                              picture, read back cell by cell, does not show its golden screen
"""
import os
import sys
from xml.sax.saxutils import escape

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DOCS = os.path.join(ROOT, "docs")

# The pictures: the SVG under docs/, the golden screen it shows, and what it shows in words.
PICTURES = [
    ("menu.svg", "tests/app/golden/menu.screen", "KESTORA's main menu"),
    ("amortization.svg", "tests/calc/golden/amort_monthly_pause.screen",
     "A page of a loan amortization schedule, paused at the year's end"),
]

ROWS, COLS = 25, 80
CELL_W, CELL_H = 10, 20
FONT_SIZE = 16
BASELINE = 15  # from the top of a cell
FONT = "DejaVu Sans Mono, Liberation Mono, Menlo, Consolas, monospace"

# The PC's text colours by their number: the attribute byte's low four bits are the
# foreground, bits 4 to 6 the background (bit 7 blinks; a picture stands still).
PALETTE = ["#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
           "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"]

# The box characters as lines in a cell: polylines of points, x and y in the cell's own
# coordinates (C the middle, G half the gap between the lines of a double line).
W, H, CX, CY, G = CELL_W, CELL_H, CELL_W / 2, CELL_H / 2, 2
BOX = {
    "─": [[(0, CY), (W, CY)]],
    "│": [[(CX, 0), (CX, H)]],
    "┌": [[(W, CY), (CX, CY), (CX, H)]],
    "┐": [[(0, CY), (CX, CY), (CX, H)]],
    "└": [[(CX, 0), (CX, CY), (W, CY)]],
    "┘": [[(CX, 0), (CX, CY), (0, CY)]],
    "═": [[(0, CY - G), (W, CY - G)], [(0, CY + G), (W, CY + G)]],
    "║": [[(CX - G, 0), (CX - G, H)], [(CX + G, 0), (CX + G, H)]],
    "╔": [[(W, CY - G), (CX - G, CY - G), (CX - G, H)], [(W, CY + G), (CX + G, CY + G), (CX + G, H)]],
    "╗": [[(0, CY - G), (CX + G, CY - G), (CX + G, H)], [(0, CY + G), (CX - G, CY + G), (CX - G, H)]],
    "╚": [[(CX - G, 0), (CX - G, CY + G), (W, CY + G)], [(CX + G, 0), (CX + G, CY - G), (W, CY - G)]],
    "╝": [[(CX + G, 0), (CX + G, CY + G), (0, CY + G)], [(CX - G, 0), (CX - G, CY - G), (0, CY - G)]],
}
BLANK_CODE = "\u2400"  # how the text form shows the character code 0, a blank


def read_golden(path):
    """The golden screen's 25 rows of characters and of attribute bytes (07 where the file
    keeps no attributes, or '?' leaves a cell's open)."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    if not lines[0].startswith("cursor "):
        raise SystemExit(f"{path}: not a golden screen (no cursor line)")
    text = [line[1:-1].replace(BLANK_CODE, " ").ljust(COLS)[:COLS] for line in lines[1:1 + ROWS]]
    attributes = [[0x07] * COLS for _ in range(ROWS)]
    if len(lines) > 1 + ROWS and lines[1 + ROWS].startswith("attributes"):
        legend = {entry[0]: int(entry[2:], 16) for entry in lines[1 + ROWS].split()[1:]}
        for r, line in enumerate(lines[2 + ROWS:2 + 2 * ROWS]):
            for c, letter in enumerate(line[1:-1][:COLS]):
                attributes[r][c] = legend.get(letter, 0x07)
    return text, attributes


def number(x):
    return f"{x:g}"


def runs(values):
    """(start, length, value) of each run of equal values."""
    start = 0
    for i in range(1, len(values) + 1):
        if i == len(values) or values[i] != values[start]:
            yield start, i - start, values[start]
            start = i


def render(path, title):
    text, attributes = read_golden(os.path.join(ROOT, path))
    width, height = COLS * CELL_W, ROWS * CELL_H
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
           f'viewBox="0 0 {width} {height}" role="img">',
           f"<title>{escape(title)}</title>",
           f"<desc>Drawn by docs/render_screens.py from {escape(path)}</desc>",
           f'<rect width="{width}" height="{height}" fill="{PALETTE[0]}"/>']
    for r in range(ROWS):
        backgrounds = [(a >> 4) & 7 for a in attributes[r]]
        for start, length, colour in runs(backgrounds):
            if colour != 0:
                out.append(f'<rect x="{start * CELL_W}" y="{r * CELL_H}" width="{length * CELL_W}" '
                           f'height="{CELL_H}" fill="{PALETTE[colour]}"/>')
    out.append(f'<g font-family="{FONT}" font-size="{FONT_SIZE}">')
    for r in range(ROWS):
        foregrounds = [a & 0x0F for a in attributes[r]]
        for start, length, colour in runs(foregrounds):
            cells = [(c, text[r][c]) for c in range(start, start + length) if text[r][c] != " "]
            letters = [(c, ch) for c, ch in cells if ch not in BOX]
            if letters:
                xs = " ".join(str(c * CELL_W) for c, _ in letters)
                chars = escape("".join(ch for _, ch in letters))
                out.append(f'<text x="{xs}" y="{r * CELL_H + BASELINE}" fill="{PALETTE[colour]}">{chars}</text>')
            lines = []
            boxes = [(c, ch) for c, ch in cells if ch in BOX]
            i = 0
            while i < len(boxes):
                c, ch = boxes[i]
                # A run of one straight horizontal character is one line across its cells.
                j = i + 1
                while ch in "─═" and j < len(boxes) and boxes[j] == (c + j - i, ch):
                    j += 1
                for line in BOX[ch]:
                    points = [(x if x == 0 else x + (j - i - 1) * CELL_W, y) for x, y in line]
                    lines.append(" ".join(f"{number(c * CELL_W + x)},{number(r * CELL_H + y)}" for x, y in points))
                i = j
            if lines:
                paths = " ".join("M" + points.replace(" ", " L") for points in lines)
                out.append(f'<path d="{paths}" stroke="{PALETTE[colour]}" stroke-width="1.5" fill="none"/>')
    out.append("</g>")
    out.append("</svg>")
    return "\n".join(out) + "\n"


def cells_drawn(svg):
    """The cells as a picture shows them, read back from its SVG: each cell's character (a box
    character as the one mark "box"), foreground and background colour numbers."""
    import xml.etree.ElementTree as ET
    ns = "{http://www.w3.org/2000/svg}"
    colour = {value: i for i, value in enumerate(PALETTE)}
    grid = [[[" ", None, 0] for _ in range(COLS)] for _ in range(ROWS)]
    root = ET.fromstring(svg)
    for rect in root.iter(ns + "rect"):
        x, y = int(rect.get("x", 0)) // CELL_W, int(rect.get("y", 0)) // CELL_H
        for r in range(y, y + int(rect.get("height")) // CELL_H):
            for c in range(x, x + int(rect.get("width")) // CELL_W):
                grid[r][c][2] = colour[rect.get("fill")]
    for text in root.iter(ns + "text"):
        r = (int(text.get("y")) - BASELINE) // CELL_H
        for x, ch in zip(text.get("x").split(), text.text):
            grid[r][int(x) // CELL_W][0:2] = [ch, colour[text.get("fill")]]
    for path in root.iter(ns + "path"):
        for stroke in path.get("d").split("M")[1:]:
            points = [tuple(float(v) for v in p.strip().split(",")) for p in stroke.split("L")]
            for (x1, y1), (x2, y2) in zip(points, points[1:]):
                x1, x2, y1, y2 = min(x1, x2), max(x1, x2), min(y1, y2), max(y1, y2)
                for r in range(ROWS):
                    for c in range(COLS):
                        left, top = c * CELL_W, r * CELL_H
                        across = x1 < left + CELL_W and x2 > left and top <= y1 < top + CELL_H
                        down = y1 < top + CELL_H and y2 > top and left <= x1 < left + CELL_W
                        if (y1 == y2 and across) or (x1 == x2 and down):
                            grid[r][c][0:2] = ["box", colour[path.get("stroke")]]
    return grid


def shows_its_golden(svg, golden):
    """Where the picture does not show a cell of its golden screen as it is, the first few."""
    text, attributes = read_golden(os.path.join(ROOT, golden))
    drawn = cells_drawn(svg)
    wrong = []
    for r in range(ROWS):
        for c in range(COLS):
            ch, attribute = text[r][c], attributes[r][c]
            want = ["box" if ch in BOX else ch, None if ch == " " else attribute & 0x0F, (attribute >> 4) & 7]
            if drawn[r][c] != want:
                wrong.append(f"row {r} column {c}: {drawn[r][c]} for {want}")
    return wrong[:3]


def main(args):
    check = "--check" in args
    wanted = {name: render(golden, title) for name, golden, title in PICTURES}
    if not check:
        os.makedirs(DOCS, exist_ok=True)
        for name, svg in wanted.items():
            with open(os.path.join(DOCS, name), "w", encoding="utf-8") as f:
                f.write(svg)
        return 0
    problems = []
    for name, golden, _ in PICTURES:
        for wrong in shows_its_golden(wanted[name], golden):
            problems.append(f"docs/{name} does not show {golden} as it is: {wrong}")
    for name, svg in wanted.items():
        try:
            with open(os.path.join(DOCS, name), encoding="utf-8") as f:
                if f.read() != svg:
                    problems.append(f"docs/{name} is not the picture of its golden screen")
        except FileNotFoundError:
            problems.append(f"docs/{name} is missing")
    for name in sorted(os.listdir(DOCS)):
        if name.endswith(".svg") and name not in wanted:
            problems.append(f"docs/{name} is no golden screen's picture")
    for problem in problems:
        print(problem)
    if problems:
        print("python3 docs/render_screens.py draws them again from the golden screens")
        return 1
    print(f"{len(wanted)} pictures in docs/ are their golden screens")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
