#!/usr/bin/env python3
"""A terminal of 80x24 at start, played by this test on a pseudo-terminal: one that answers
xterm's size report and takes its resize request is asked once for 25 rows, grows and is asked
for its 80x24 again however the program ends (after the farewell, an error report, SIGTERM or
SIGHUP, a stop and a continue before them), unless the user gave it a size of their own
meanwhile; one that answers but does not grow, or does not answer, shows the size message; an
answer that comes after the message is still acted on; KESTORA_SCREEN=noresize, screen (STY)
and tmux (TMUX) never ask. The size message names the way to a larger terminal where the
program is: xterm, screen, another terminal.

    grow_terminal_test.py PATH-OF-KESTORA BUILD-FOLDER
"""
import os
import re
import signal
import sys

from pty_program import Terminal, run_cases, set_size

PROBE = b"\x1b[18t\x1b[c"
GROW = b"\x1b[8;25;80t"
SIZE_BACK = b"\x1b[8;24;80t"
ANY_RESIZE = re.compile(rb"\x1b\[8;\d+;\d+t")
SIZE_MESSAGE = b"Please make it larger."
MENU = b"Enter Selection"
FAREWELL = b"I hoped this software package"


def through_the_menu(terminal):
    """Title, introduction, menu and farewell, each waited for before its key."""
    problems = []
    for wanted, keys in ((b"V A R N O K", b" "), (b"KESTORA", b" "), (MENU, b"\r"), (FAREWELL, b" ")):
        if not terminal.until(wanted):
            problems.append(f"never showed {wanted!r}")
            break
        terminal.pump(0.1)
        terminal.type(keys)
    return problems


def grows_and_gives_back(program, work):
    terminal = Terminal(program, work, answers=True, grows=True)
    problems = through_the_menu(terminal)
    status = terminal.end()
    out = terminal.output
    if status != 0:
        with open(os.path.join(work, "stderr"), errors="replace") as f:
            problems.append(f"exit status {status}, standard error: {f.read()[:2000]}")
    if out.count(PROBE) != 1 or out.count(GROW) != 1:
        problems.append(f"asked {out.count(PROBE)} times and requested 25 rows {out.count(GROW)} times, not once")
    # The size message is shown from the start until the answer comes; once the program has
    # asked for 25 rows, it is not painted again.
    if SIZE_MESSAGE in out[out.find(GROW):]:
        problems.append("the size message was shown after the terminal was asked to grow")
    if SIZE_BACK not in out[out.rfind(FAREWELL):]:
        problems.append("the earlier size was not asked for at the end")
    return problems


def signal_gives_back(program, work, number, stopped=False):
    """The signal `number` ends the program after it grew the terminal: the earlier size is asked
    for again; with `stopped`, after a stop and a continue first. (The test's process group has
    no shell, so the stop itself does not hold the program; its handler gives the terminal back
    and takes it again all the same.)"""
    terminal = Terminal(program, work, answers=True, grows=True)
    problems = [] if terminal.until(b"V A R N O K") else ["never showed the title"]
    terminal.pump(0.1)
    if stopped:
        os.kill(terminal.pid, signal.SIGTSTP)
        terminal.pump(0.2)
        os.kill(terminal.pid, signal.SIGCONT)
        terminal.pump(0.2)
    os.kill(terminal.pid, number)
    status = terminal.end()
    if status != -number:
        problems.append(f"exit status {status}, not the signal {number}")
    if SIZE_BACK not in terminal.output[terminal.output.find(GROW) + len(GROW):]:
        after = " after a stop" if stopped else ""
        problems.append(f"the earlier size was not asked for when the signal ended the program{after}")
    return problems


def user_size_kept(program, work, ending):
    """Grown to 80x25 by the program, then 150x50 by the user: the end leaves it at 150x50,
    whether the farewell (`ending` None) or a signal ends the program."""
    terminal = Terminal(program, work, answers=True, grows=True)
    problems = [] if terminal.until(b"V A R N O K") else ["never showed the title"]
    terminal.pump(0.1)
    set_size(terminal.fd, 50, 150)
    terminal.pump(0.3)
    if ending is None:
        for wanted, keys in ((b"V A R N O K", b" "), (b"KESTORA", b" "), (MENU, b"\r"), (FAREWELL, b" ")):
            if not terminal.until(wanted):
                problems.append(f"never showed {wanted!r}")
                break
            terminal.pump(0.1)
            terminal.type(keys)
    else:
        os.kill(terminal.pid, ending)
    status = terminal.end()
    if status != (0 if ending is None else -ending):
        problems.append(f"exit status {status}")
    if ANY_RESIZE.search(terminal.output[terminal.output.find(GROW) + len(GROW):]):
        problems.append("a size was asked for after the user had resized the terminal")
    return problems


def late_answer_grows(program, work):
    """A terminal slower than any wait: the size message comes first, and the answers that come
    after it still make the program ask for 25 rows; grown, the title is shown."""
    terminal = Terminal(program, work, answers=False, grows=True)
    problems = [] if terminal.until(SIZE_MESSAGE) else ["no size message"]
    terminal.pump(0.5)
    terminal.type(b"\x1b[8;24;80t")
    terminal.pump(0.1)
    terminal.type(b"\x1b[?62;22c")
    if not terminal.until(GROW):
        problems.append("the late answer was not acted on")
    elif not terminal.until(b"V A R N O K"):
        problems.append("the title was not shown once grown")
    terminal.pump(0.1)
    os.kill(terminal.pid, signal.SIGTERM)
    terminal.end()
    if SIZE_BACK not in terminal.output[terminal.output.find(GROW) + len(GROW):]:
        problems.append("the earlier size was not asked for at the end")
    return problems


def advice_shown(program, work, environment, advice):
    """The size message's way to a larger terminal, where the program runs."""
    terminal = Terminal(program, work, answers=False, grows=False, environment=environment)
    problems = [] if terminal.until(SIZE_MESSAGE) else ["no size message"]
    terminal.pump(0.2)
    terminal.type(b"\x03")
    terminal.end()
    # The message's lines joined again: each is placed at the start of its row.
    shown = re.sub(rb"\x1b\[\d+;1H", b" ", terminal.output)
    if advice not in shown:
        problems.append(f"the message does not say {advice!r}")
    return problems


def error_report_gives_back(program, work):
    """A printer that cannot be made ends the program with its error report, after a key."""
    terminal = Terminal(program, work, answers=True, grows=True,
                        environment={"KESTORA_PRINTER": os.path.join(work, "missing", "LPT1")})
    problems = [] if terminal.until(b"ERROR 022") and terminal.until(b"Type any key") else ["no error report"]
    terminal.pump(0.1)
    terminal.type(b" ")
    status = terminal.end()
    if status != 1:
        problems.append(f"exit status {status}, not 1")
    if SIZE_BACK not in terminal.output[terminal.output.find(b"ERROR 022"):]:
        problems.append("the earlier size was not asked for after the error report")
    return problems


def answers_but_does_not_grow(program, work):
    terminal = Terminal(program, work, answers=True, grows=False)
    problems = [] if terminal.until(SIZE_MESSAGE) else ["no size message"]
    terminal.type(b"\x03")
    status = terminal.end()
    if status != 1:
        problems.append(f"exit status {status}, not 1")
    if terminal.output.count(GROW) != 1:
        problems.append("25 rows were not requested once")
    if SIZE_BACK not in terminal.output[terminal.output.find(SIZE_MESSAGE):]:
        problems.append("the earlier size was not asked for after Ctrl-C at the size message")
    return problems


def never_asked_silent(program, work):
    """The probe goes out but nothing answers: no request, the size message."""
    terminal = Terminal(program, work, answers=False, grows=True)
    problems = [] if terminal.until(SIZE_MESSAGE) else ["no size message"]
    terminal.type(b"\x03")
    status = terminal.end()
    if status != 1:
        problems.append(f"exit status {status}, not 1")
    if PROBE not in terminal.output:
        problems.append("the size report was not asked for")
    if ANY_RESIZE.search(terminal.output):
        problems.append("a size was requested of a terminal that did not answer")
    return problems


def never_asked_quiet(program, work, environment):
    """Nothing is asked at all, and the answers a terminal might give are never needed."""
    terminal = Terminal(program, work, answers=True, grows=True, environment=environment)
    problems = [] if terminal.until(SIZE_MESSAGE) else ["no size message"]
    terminal.type(b"\x03")
    status = terminal.end()
    if status != 1:
        problems.append(f"exit status {status}, not 1")
    if PROBE in terminal.output or ANY_RESIZE.search(terminal.output):
        problems.append("the terminal was asked about its size")
    return problems


CASES = [
    ("an answering terminal grows to 80x25, and is 80x24 again after the farewell", grows_and_gives_back),
    ("SIGTERM after growing asks for 80x24 again", lambda p, w: signal_gives_back(p, w, signal.SIGTERM)),
    ("SIGHUP after growing asks for 80x24 again", lambda p, w: signal_gives_back(p, w, signal.SIGHUP)),
    ("after growing, the error report's end asks for 80x24 again", error_report_gives_back),
    ("a stop and a continue, then SIGTERM: 80x24 again", lambda p, w: signal_gives_back(p, w, signal.SIGTERM, True)),
    ("a stop and a continue, then SIGHUP: 80x24 again", lambda p, w: signal_gives_back(p, w, signal.SIGHUP, True)),
    ("resized by the user, the farewell keeps the size", lambda p, w: user_size_kept(p, w, None)),
    ("resized by the user, SIGTERM keeps the size", lambda p, w: user_size_kept(p, w, signal.SIGTERM)),
    ("an answer after the size message still grows it", late_answer_grows),
    ("a terminal that answers but does not grow shows the size message", answers_but_does_not_grow),
    ("a terminal that does not answer is not asked to grow", never_asked_silent),
    ("KESTORA_SCREEN=noresize never asks", lambda p, w: never_asked_quiet(p, w, {"KESTORA_SCREEN": "noresize"})),
    ("inside screen (STY set) never asks", lambda p, w: never_asked_quiet(p, w, {"STY": "1.pts-0.host"})),
    ("inside tmux (TMUX set) never asks", lambda p, w: never_asked_quiet(p, w, {"TMUX": "/tmp/tmux-0/default,1,0"})),
    ("the size message in xterm names resize", lambda p, w: advice_shown(
        p, w, {"TERM": "xterm-256color"}, b"In xterm: Ctrl-C, then resize -s 25 80 and start the program again")),
    ("the size message in screen names its commands", lambda p, w: advice_shown(
        p, w, {"TERM": "screen", "STY": "1.pts-0.host"},
        b"resize the terminal that screen runs in, then C-a F (fit). When the display is split: C-a Q (only).")),
    ("the size message elsewhere names the settings", lambda p, w: advice_shown(
        p, w, {"TERM": "vt220"}, b"set 80 columns and 25 rows as the window size in the terminal's settings.")),
    ("tmux's advice stays tmux's", lambda p, w: advice_shown(
        p, w, {"TERM": "screen", "TMUX": "/tmp/tmux-0/default,1,0"}, b"or tmux resize-window -y 25.")),
]


if __name__ == "__main__":
    sys.exit(run_cases(CASES))
