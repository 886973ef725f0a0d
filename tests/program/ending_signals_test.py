#!/usr/bin/env python3
"""Every signal whose default action ends the program, sent from outside while it runs on a
terminal it grew from 80x24 to 80x25 (played by this test on a pseudo-terminal): the terminal
is given back first (its modes, the main screen, mouse reporting off, the size 80x24 asked for
again) and the program then ends by that same signal. SIGPIPE and SIGXFSZ, which the program
takes as a refused write, leave it running as it was.

    ending_signals_test.py PATH-OF-KESTORA BUILD-FOLDER
"""
import os
import signal
import sys

from pty_program import Terminal, run_cases

GROW = b"\x1b[8;25;80t"
SIZE_BACK = b"\x1b[8;24;80t"
TITLE = b"V A R N O K"
# TERM=xterm's alternate screen, and the mouse reporting the program switches on.
SCREEN_ON, SCREEN_OFF = b"\x1b[?1049h", b"\x1b[?1049l"
MOUSE_ON, MOUSE_OFF = b"\x1b[?1000h", b"\x1b[?1000l"


def given_back(terminal):
    """What is wrong with the terminal as the program left it."""
    out = terminal.output
    problems = []
    if not terminal.modes_kept:
        problems.append("the terminal's modes were not given back")
    if out.rfind(SCREEN_OFF) < out.rfind(SCREEN_ON):
        problems.append("the alternate screen was not left")
    if out.rfind(MOUSE_OFF) < out.rfind(MOUSE_ON):
        problems.append("mouse reporting was left on")
    if SIZE_BACK not in out[out.find(GROW) + len(GROW):]:
        problems.append("the earlier size was not asked for")
    return problems


def ended_by(program, work, number):
    terminal = Terminal(program, work, answers=True, grows=True)
    problems = [] if terminal.until(TITLE) else ["never showed the title"]
    terminal.pump(0.2)
    os.kill(terminal.pid, number)
    status = terminal.end()
    if status != -number:
        problems.append(f"exit status {status}, not the signal {number}")
    return problems + given_back(terminal)


def ignored(program, work, number):
    terminal = Terminal(program, work, answers=True, grows=True)
    problems = [] if terminal.until(TITLE) else ["never showed the title"]
    terminal.pump(0.2)
    os.kill(terminal.pid, number)
    terminal.pump(0.3)
    if terminal.status is not None:
        problems.append(f"the program ended with {terminal.status}")
        return problems
    terminal.type(b" ")
    if not terminal.until(b"KESTORA", 5):
        problems.append("the program did not go on")
    os.kill(terminal.pid, signal.SIGTERM)
    if terminal.end() != -signal.SIGTERM:
        problems.append("SIGTERM did not end it afterwards")
    return problems + given_back(terminal)


def named(number):
    if signal.SIGRTMIN < number < signal.SIGRTMAX:
        return f"SIGRTMIN+{number - signal.SIGRTMIN}"
    return signal.Signals(number).name


ENDING = [signal.SIGVTALRM, signal.SIGPROF, signal.SIGIO, signal.SIGPWR, signal.SIGSTKFLT,
          signal.SIGRTMIN, signal.SIGRTMIN + 1, signal.SIGRTMAX - 1, signal.SIGRTMAX,
          # Handled before as well: the same checks.
          signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGUSR1, signal.SIGALRM]
CASES = [(f"{named(n)} gives the terminal back and ends the program", lambda p, w, n=n: ended_by(p, w, n))
         for n in ENDING]
CASES += [(f"{s.name} leaves the program running", lambda p, w, s=s: ignored(p, w, s))
          for s in (signal.SIGPIPE, signal.SIGXFSZ)]


if __name__ == "__main__":
    sys.exit(run_cases(CASES))
