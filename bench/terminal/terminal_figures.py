#!/usr/bin/env python3
"""The real terminal's figures as rows of one table, each with its peer or limit and the ratio.

  bench/terminal/terminal_figures.py [--build DIR] [--before DIR] [--runs 15]

DIR holds kestora, kestora_paint_waits and kestora_count_allocations.so (default: build);
--before names the build folder of an older kestora, measured in the same run for comparison.
All in an 80x25 pseudo-terminal, TERM=xterm-256color, C.UTF-8:
  first paint  exec to the last byte before the first key wait, median of --runs runs, kestora
               and `dialog --msgbox` interleaved run by run;
  size message the same on an 80x24 pseudo-terminal that answers nothing (neither the size
               report nor the device attributes, as a serial line): exec to the last byte of
               the size message, against `dialog --msgbox` on the same 80x24 terminal;
  typed digit  bytes written for each digit of 100000 typed into the loan amount field;
  scripted run bytes of the 30-year amortization session against the floor: the same waited
               screens written by cheapest_paint.py, which knows nothing of ncurses. Both are
               replayed through pyte (screen_replay.py) and compared cell by cell at every wait;
  allocations  heap allocations counted by kestora_count_allocations.so over a run of 2,000
               keys: after the first screen update up to the last key wait (with
               KESTORA_ALLOCATION_TRACE=FILE, the call stack of each goes to FILE);
  peak RSS     of that whole run (the program's own high-water mark, VmHWM, at its waits),
               against `dialog --msgbox` measured the same way.
"""
import argparse
import mmap
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cheapest_paint  # noqa: E402
import screen_replay  # noqa: E402
import terminal_output as measure  # noqa: E402

TERM = "xterm-256color"
DIGIT_KEYS = range(3, 9)  # "100000" in the loan amount field, after "  3"
TYPED_KEYS = 2000


def kestora_first_paint(kestora):
    p = measure.run([kestora], TERM, [b" ", b" ", b"\r", b" "])
    return (p.waits[0][0] - p.exec_ns) / 1e6


# The line that ends the size message's own text; the advice for the terminal follows it in
# the same update.
SIZE_MESSAGE_WAY_OUT = b"Press Ctrl-C to quit."
SMALL_ROWS = 24


def kestora_size_message(kestora):
    """On an 80x24 terminal that answers nothing: exec to the last byte before the program
    waits with its size message shown."""
    with tempfile.TemporaryDirectory(prefix="kst-small.") as cwd:
        p = measure.PtyRun([kestora], TERM, cwd, rows=SMALL_ROWS)
        try:
            deadline = time.monotonic() + 10
            while SIZE_MESSAGE_WAY_OUT not in b"".join(d for _, d in p.chunks):
                if time.monotonic() > deadline or p.exited():
                    raise RuntimeError("no size message")
                p.pump(0.0005)
            last = p.until_blocked()
        finally:
            p.kill()
        return (last - p.exec_ns) / 1e6


def dialog_run(dialog, rows=measure.ROWS):
    with tempfile.TemporaryDirectory(prefix="kst-dialog.") as cwd:
        p = measure.PtyRun([dialog, "--msgbox", "KESTORA", "10", "40"], TERM, cwd, rows=rows)
        try:
            last = p.until_blocked()
            os.write(p.master, b"\r")
            while not p.exited():
                p.pump(0.001)
        finally:
            p.kill()
        return (last - p.exec_ns) / 1e6, p.peak_rss_kb


def session_bytes(kestora, paint):
    keys = measure.keys_of(measure.loan("N"))
    p = measure.run([kestora], TERM, keys)
    segments = p.segment_bytes()
    digits = [segments[k + 1] for k in DIGIT_KEYS]
    text = subprocess.run([paint, "--cells", b"".join(keys)], capture_output=True, check=True).stdout.decode()
    screens = cheapest_paint.parse_cells(text)
    paints = cheapest_paint.paint(screens)
    shown = screen_replay.screens_at([d for _, d in p.chunks], [count for _, count in p.waits])
    floor_shown = screen_replay.screens_at(paints, range(1, len(paints) + 1))
    differing, first = screen_replay.differences(shown, floor_shown)
    wrong_chars = sum(1 for s, (cells, _) in zip(floor_shown, screens)
                      for r in range(screen_replay.ROWS) for c in range(screen_replay.COLS) if s[r][c][0] != cells[r][c][0])
    if wrong_chars:
        sys.exit(f"the floor's screens differ from the program's in {wrong_chars} characters")
    enter_leave = sum(len(subprocess.run(["tput", "-T", TERM, cap], capture_output=True).stdout) for cap in ("smcup", "rmcup"))
    return statistics.mean(digits), p.total(), sum(map(len, paints)) + enter_leave, differing, first


def allocations(kestora, counter_library):
    script = measure.loan("N")
    padding = TYPED_KEYS - len(measure.keys_of(script))
    keys = measure.keys_of(script[:1] + ["1\x7f" * (padding // 2)] + script[1:])
    with tempfile.NamedTemporaryFile(prefix="kst-allocations.") as counter, \
            tempfile.TemporaryDirectory(prefix="kst-measure.") as cwd:
        counter.write(b"\0" * 16)
        counter.flush()
        view = mmap.mmap(counter.fileno(), 16)
        env = {"LD_PRELOAD": counter_library, "KESTORA_ALLOCATION_COUNTER": counter.name}
        if os.environ.get("KESTORA_ALLOCATION_TRACE"):
            env["KESTORA_ALLOCATION_TRACE"] = os.environ["KESTORA_ALLOCATION_TRACE"]
        p = measure.PtyRun([kestora], TERM, cwd, env)
        read = lambda: int.from_bytes(view[:8], "little")  # noqa: E731
        try:
            reads, marks = 0, []
            for i, key in enumerate(keys):
                p.until_key_wait(reads, 60)
                if i == 0 or i == len(keys) - 1:
                    marks.append(read())
                if i == 0:
                    view[8:16] = (1).to_bytes(8, "little")
                reads = p.send(key)
            while not p.exited():
                p.pump(0.001)
        except BaseException:
            p.kill()
            raise
        p.close()
        return len(keys), marks[0], marks[1] - marks[0], read() - marks[1], p.peak_rss_kb


def ratio(a, b):
    return f"{a / b:.2f}" if b else "-"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default="build")
    ap.add_argument("--before")
    ap.add_argument("--runs", type=int, default=15)
    a = ap.parse_args()
    builds = [("kestora", os.path.abspath(a.build))]
    if a.before:
        builds.insert(0, ("kestora before", os.path.abspath(a.before)))
    paint = os.path.join(os.path.abspath(a.build), "kestora_paint_waits")
    counter = os.path.join(os.path.abspath(a.build), "kestora_count_allocations.so")
    dialog = shutil.which("dialog")

    starts = {label: [] for label, _ in builds}
    messages = {label: [] for label, _ in builds}
    dialog_starts, dialog_small, dialog_rss = [], [], 0
    for _ in range(a.runs):
        for label, folder in builds:
            starts[label].append(kestora_first_paint(os.path.join(folder, "kestora")))
            messages[label].append(kestora_size_message(os.path.join(folder, "kestora")))
        if dialog:
            t, dialog_rss = dialog_run(dialog)
            dialog_starts.append(t)
            dialog_small.append(dialog_run(dialog, SMALL_ROWS)[0])
    dialog_median = statistics.median(dialog_starts) if dialog_starts else 0
    dialog_small_median = statistics.median(dialog_small) if dialog_small else 0

    print("| terminal figure (80x25 pty, xterm-256color) | program | figure | peer or limit | ratio |")
    print("|---|---|---|---|---|")
    for label, _ in builds:
        m = statistics.median(starts[label])
        print(f"| first paint, exec to the title, median of {a.runs} | {label} | {m:.2f} ms | "
              f"dialog --msgbox {dialog_median:.2f} ms (goal 0.75x) | {ratio(m, dialog_median)} |")
    for label, _ in builds:
        m = statistics.median(messages[label])
        print(f"| size message, exec to its paint on a silent 80x24 pty, median of {a.runs} | {label} | "
              f"{m:.2f} ms | dialog --msgbox there {dialog_small_median:.2f} ms (goal 2x) | "
              f"{ratio(m, dialog_small_median)} |")
    for label, folder in builds:
        digit, total, floor, differing, first = session_bytes(os.path.join(folder, "kestora"), paint)
        print(f"| bytes per digit typed in a field | {label} | {digit:.1f} | 8 | {ratio(digit, 8)} |")
        check = "same cells" if differing == 0 else f"{differing} cells differ, first {first[0][:3]}"
        print(f"| bytes of the 30-year amortization session | {label} | {total} | cheapest change {floor}, "
              f"goal 1.15x ({check}) | {ratio(total, floor)} |")
    for label, folder in builds:
        keys, start, during, leaving, rss = allocations(os.path.join(folder, "kestora"), counter)
        print(f"| heap allocations after the first screen, {keys} keys | {label} | {during} "
              f"(before it {start}, leaving {leaving}) | 0 | - |")
        print(f"| peak RSS of the {keys}-key run | {label} | {rss} KiB | dialog --msgbox {dialog_rss} KiB | "
              f"{ratio(rss, dialog_rss)} |")


if __name__ == "__main__":
    main()
