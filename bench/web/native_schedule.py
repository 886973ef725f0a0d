#!/usr/bin/env python3
"""The 720-payment schedule on the terminal build, in a pseudo-terminal (80x25, C.UTF-8):
the program's CPU time (from /proc/PID/schedstat, in nanoseconds) and the wall time from the
pause answer that starts the schedule to the closing prompt's key wait. Prints one JSON line
per run, for bench/web/page_figures.mjs.

  bench/web/native_schedule.py KESTORA [RUNS]
"""
import json
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "terminal"))
from terminal_output import PtyRun, keys_of  # noqa: E402

# 100,000 at 9.5 % with 420.30 twice a month from January 1990, on the screen only: its last
# payment is the 720th. One key a key wait; the schedule runs after the pause answer (the
# fourth key from the end), up to the closing prompt.
SCHEDULE = ["  3", "100000\r", "9.5\r", "420.30", "\r", "1\r", "1990", "B", "N", "N", " ", "\r", " "]
START_FROM_END = 4


def cpu_ns(p):
    return int(p.proc("schedstat").split()[0])


def one_run(kestora):
    keys = keys_of(SCHEDULE)
    start = len(keys) - START_FROM_END
    with tempfile.TemporaryDirectory(prefix="kst-web-bench.") as cwd:
        p = PtyRun([kestora], "xterm-256color", cwd)
        try:
            reads = 0
            for i, key in enumerate(keys):
                p.until_key_wait(reads, 60)
                if i == start + 1:
                    stop_cpu, stop_ns = cpu_ns(p), p.waits[-1][0]
                if i == start:
                    start_cpu = cpu_ns(p)
                reads = p.send(key)
                if i == start:
                    start_ns = p.sent[-1]
            while not p.exited():
                p.pump(0.001)
            p.close()
        except BaseException:
            p.kill()
            raise
    return {"cpu_ms": (stop_cpu - start_cpu) / 1e6, "wall_ms": (stop_ns - start_ns) / 1e6}


def main():
    kestora = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    for _ in range(runs):
        print(json.dumps(one_run(kestora)), flush=True)


if __name__ == "__main__":
    main()
