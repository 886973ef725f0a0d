#!/usr/bin/env python3
"""Mouse reports that a slow link cuts at the menu, played on an 80x25 pseudo-terminal: the
part after the cut, coming within one more escape delay, is dropped with the report (it never
chooses a menu line); after that delay, bytes are keys again.

    cut_mouse_report_test.py PATH-OF-KESTORA BUILD-FOLDER
"""
import os
import signal
import sys
import time

from pty_program import Terminal, run_cases

MENU = b"Enter Selection"
AMORTIZATION = b"Welcome to the world of loan amorizations."
FAREWELL = b"I hoped this software package"
ESCAPE_DELAY_MS = 100  # ESCDELAY for these runs: long enough for a loaded machine


def at_the_menu(program, work):
    terminal = Terminal(program, work, rows=25, environment={"ESCDELAY": str(ESCAPE_DELAY_MS)})
    problems = []
    for wanted, keys in ((b"V A R N O K", b" "), (b"KESTORA", b" ")):
        if not terminal.until(wanted):
            return terminal, [f"never showed {wanted!r}"]
        terminal.pump(0.1)
        terminal.type(keys)
    if not terminal.until(MENU):
        problems.append("never showed the menu")
    terminal.pump(0.2)
    return terminal, problems


def cut_then(program, work, before, pause_ms, after, then, wanted):
    """At the menu: `before`, a pause of `pause_ms`, `after`; a moment later `then`. The
    terminal must then show `wanted` (and not have shown the amortization or the farewell
    before `then`)."""
    terminal, problems = at_the_menu(program, work)
    terminal.type(before)
    time.sleep(pause_ms / 1000)
    terminal.type(after)
    terminal.pump(3 * ESCAPE_DELAY_MS / 1000)
    shown = terminal.output[terminal.output.rfind(MENU):]
    for text in (AMORTIZATION, FAREWELL):
        if text in shown:
            problems.append(f"{after!r} after the cut was taken as keys: {text!r} shown")
    if terminal.status is not None:
        problems.append(f"the program ended with {terminal.status}")
    terminal.type(then)
    if not terminal.until(wanted):
        problems.append(f"{then!r} did not lead to {wanted!r}")
    if terminal.status is None:
        os.kill(terminal.pid, signal.SIGTERM)
    terminal.end()
    return problems


# The rest of a report comes a delay and a half after the cut: within one more delay.
WITHIN = ESCAPE_DELAY_MS * 3 // 2
# Half a second later: beyond it.
BEYOND = 500

# A menu line is chosen by its digit alone ("3": the amortization), and a blank takes the
# field's 0 (the farewell).
CASES = [
    ("older form cut after Esc [ M", b"\x1b[M", WITHIN, b" 3*", b"3", AMORTIZATION),
    ("older form cut after its first byte", b"\x1b[M ", WITHIN, b"3*", b"3", AMORTIZATION),
    ("SGR cut before its <", b"\x1b[", WITHIN, b"<0;3;12M", b"3", AMORTIZATION),
    ("SGR cut in its numbers", b"\x1b[<0;2", WITHIN, b"2;12M", b"3", AMORTIZATION),
    # Half a second after the cut the half report is gone: the next key is a key.
    ("SGR half a second after the cut", b"\x1b[<0;2", BEYOND, b"", b"3", AMORTIZATION),
    ("older form half a second after the cut", b"\x1b[M", BEYOND, b"", b"3", AMORTIZATION),
]


if __name__ == "__main__":
    sys.exit(run_cases([(name, cut_then, *case) for name, *case in CASES]))
