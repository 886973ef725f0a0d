# The runs the other checks watch, with the test slow to look after starting them (as on a
# loaded machine): each program must still start on an 80x25 terminal in the modes a shell
# gives it, and be held to giving those modes back, not the ones it set itself. The
# calculator's normal end keeps them; a program that leaves the terminal raw is caught.
#
#   python3 pty_program_test.py PATH-OF-KESTORA BUILD-FOLDER
import os
import pty
import sys
import tempfile
import time

import pty_program
from pty_program import run

KESTORA = os.path.abspath(sys.argv[1])
# Long enough for a program to be well under way, in its own modes, before the test looks.
LATE_SECONDS = 0.3
QUIT = [(b"KESTORA", b" "), (b"Developed by Varnok", b" "), (b"Enter Selection", b"\x1b"),
        (b"I hoped this software package", b" ")]

# what runs, its arguments, what it answers, and what the run must show:
# its status, its standard output, whether the terminal's modes are as before
CASES = [
    ("the calculator, to its normal end", KESTORA, [], QUIT, 0, b"", True),
    ("a program that leaves the terminal raw", "/bin/sh", ["-c", "stty raw -echo"], None, 0, b"", False),
    ("a program that reads the terminal's size", "/bin/sh", ["-c", "stty size"], None, 0, b"25 80\n", True),
]


def late_fork(fork=pty.fork):
    """pty.fork, with the test slow to go on after it."""
    pid, fd = fork()
    if pid != 0:
        time.sleep(LATE_SECONDS)
    return pid, fd


def main():
    pty_program.pty.fork = late_fork
    failures = []
    with tempfile.TemporaryDirectory(prefix="kst-pty.") as work:
        for what, program, arguments, answer, status, stdout, modes_kept in CASES:
            result = run(program, arguments, work, answer=answer)
            seen = (result.status, result.stdout, result.modes_kept)
            if seen != (status, stdout, modes_kept):
                failures.append(f"{what}: status, standard output, modes kept {seen}, "
                                f"expected {(status, stdout, modes_kept)}")
    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
