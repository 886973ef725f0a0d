#!/usr/bin/env python3
"""A resize of a terminal larger than the screen repaints it once, whole, in the new middle:
on a pseudo-terminal of 120x40 (TERM=xterm-256color, which erases in the current colours),
the title is painted after one clear, (cols - 80) / 2 columns right and (rows - 25) / 2 rows
down; resized to 100x30, and then to 80x25, it is painted again after exactly one more clear,
in the new middle.

    resize_repaint_test.py PATH-OF-KESTORA BUILD-FOLDER
"""
import fcntl
import os
import pty
import re
import select
import signal
import struct
import sys
import tempfile
import termios
import time

CLEAR = b"\x1b[H\x1b[2J"
# The title's first cell that is not blank: its outermost frame's corner, at the screen's row 3
# and column 4 (from 1).
TITLE_ROW, TITLE_COL = 3, 4
ADDRESS = re.compile(rb"\x1b\[(\d+);(\d+)H")


def read_for(fd, seconds):
    data, deadline = b"", time.monotonic() + seconds
    while time.monotonic() < deadline:
        if select.select([fd], [], [], 0.02)[0]:
            try:
                data += os.read(fd, 65536)
            except OSError:
                break
    return data


def first_address(paint):
    """The row and column (from 1) of the first cursor address after the clear."""
    found = ADDRESS.search(paint, paint.find(CLEAR) + len(CLEAR))
    return (int(found.group(1)), int(found.group(2))) if found else None


def main():
    program = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as work:
        pid, fd = pty.fork()
        if pid == 0:
            try:
                os.chdir(work)
                # The program starts on a terminal of its full size, as from a shell.
                while struct.unpack("HHHH", fcntl.ioctl(0, termios.TIOCGWINSZ, bytes(8)))[0] != 40:
                    time.sleep(0.01)
                os.execve(program, [program], {"TERM": "xterm-256color", "LANG": "C.UTF-8", "PATH": "/usr/bin:/bin",
                                               "KESTORA_PRINTER": os.path.join(work, "LPT1")})
            finally:
                os._exit(100)
        problems = []
        fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 40, 120, 0, 0))
        for rows, cols in ((40, 120), (30, 100), (25, 80)):
            if rows != 40:
                fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
            paint = read_for(fd, 0.6)
            top, left = (rows - 25) // 2 + TITLE_ROW, (cols - 80) // 2 + TITLE_COL
            if paint.count(CLEAR) != 1:
                problems.append(f"{cols}x{rows}: {paint.count(CLEAR)} clears, not one")
            elif first_address(paint) != (top, left):
                problems.append(f"{cols}x{rows}: the paint begins at {first_address(paint)}, not {(top, left)}")
        os.kill(pid, signal.SIGTERM)
        os.waitpid(pid, 0)
        os.close(fd)
    for problem in problems:
        print("FAIL " + problem)
    if not problems:
        print("ok   each resize repaints once, whole, in the new middle")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
