#!/usr/bin/env python3
"""What the real terminal backend costs, measured in a pseudo-terminal (80x25, C.UTF-8).

  bench/terminal/terminal_output.py [--build DIR] [--terms xterm-256color,screen]
                                    [--runs 20] [--no-slow] [--detail]

  DIR (default: build-measure) must hold kestora and kestora_paint_waits:
      cmake -S . -B build-measure && cmake --build build-measure --target kestora kestora_paint_waits

For each terminal type it reports:
  bytes    the bytes kestora writes to the terminal for a scripted 30-year amortization (title
           to farewell), against the floor: the same key script run on the test suite's virtual
           terminal by kestora_paint_waits, which then paints only the screens shown at key
           waits, in order, through the same backend, and gives the terminal back.
  updates  the screen updates while a computation runs, from the last key before it (the pause
           answer) to the closing prompt, except the last, which is the closing prompt's own
           paint at its key wait: their number (each update ends by going back to the original
           colour pair, the terminal's op string), the time taken, updates a second and the
           shortest time between two; in brackets the write bursts (writes under 3 ms apart).
           The 30-year schedule and the 99-year savings projection, each on the screen only and
           printed too (to the file LPT1), natively and, unless --no-slow, under valgrind
           (memcheck, some 15 times slower), where they last long enough for the cadence to show.
  start    the time from exec to the last byte of the title screen (the program then waits for
           its first key), median and spread of --runs runs.
--detail lists the bytes of both runs per key wait.

Every key is sent only once the program waits for it: the key before has been read (the
process's read count in /proc/PID/io has grown), the process sleeps in the key wait's poll
(two descriptors, no timeout, from /proc/PID/syscall) and the output has been drained. The
program runs in a temporary working directory, where its printer file LPT1 goes.
"""
import argparse
import fcntl
import os
import platform
import select
import shutil
import signal
import statistics
import struct
import sys
import tempfile
import termios
import time

ROWS, COLS = 25, 80
BURST_GAP_NS = 3_000_000  # writes closer than this are taken as one screen update

# Key scripts as typed at the terminal ("\r" is Enter), one key per key wait, grouped by what
# each group answers. A field whose last position is typed is left by itself, so such a field
# takes no Enter: 840.85 fills the payment field, 1990 the year, 99 the years and 2000 the year
# of the savings projection. The "\r" after 840.85 leaves the additional payment as it is.
def loan(printed):
    return ["  3", "100000\r", "9.5\r", "840.85", "\r", "1\r", "1990", "M", printed, "N", " ", "\r", " "]


def savings(printed):
    return ["  1", "1000\r", "100\r", "3\r", "6\r", "99", "1\r", "2000", printed, "N", " ", "\r", " "]


COMPUTATIONS = [("30-year schedule", loan("N")), ("30-year schedule, printed", loan("Y")),
                ("99-year projection", savings("N")), ("99-year projection, printed", savings("Y"))]
# The last key before the computation, counted from the end of the script: the pause answer,
# followed by the key at the closing prompt, Enter at the menu and a key at the farewell.
COMPUTE_KEY_FROM_END = 4
TITLE_TEXT = b"Press any key to continue..."
# read, poll, select, pselect6, ppoll (x86_64): where a program of another make waits for a key.
BLOCKING_SYSCALLS = {0, 7, 23, 270, 271}


def keys_of(script):
    return [c.encode() for c in "".join(script)]


def poll_forever(syscall_line):
    """The process sleeps in poll(fds, 2, -1) or ppoll(fds, 2, NULL, ...): a key wait."""
    fields = syscall_line.split()
    if not fields or not fields[0].lstrip("-").isdigit():
        return False
    number = int(fields[0])
    args = [int(f, 16) for f in fields[1:7]]
    machine = platform.machine()
    if machine == "x86_64":
        if number == 7:
            return args[1] == 2 and (args[2] & 0xFFFFFFFF) == 0xFFFFFFFF
        if number == 271:
            return args[1] == 2 and args[2] == 0
    elif machine in ("aarch64", "arm64", "riscv64"):
        if number == 73:
            return args[1] == 2 and args[2] == 0
    return False


class PtyRun:
    """One program in a fresh pseudo-terminal (80 x `rows`), every output byte kept with its
    arrival time. Nothing answers what the program asks of the terminal."""

    def __init__(self, argv, term, cwd, env_extra=None, rows=ROWS):
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, COLS, 0, 0))
        env = dict(os.environ)
        env.update({"TERM": term, "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})
        for name in ("COLUMNS", "LINES", "NO_COLOR", "KESTORA_PRINTER", "ESCDELAY", "TERMINFO"):
            env.pop(name, None)
        env.update(env_extra or {})
        stamp_read, stamp_write = os.pipe()
        pid = os.fork()
        if pid == 0:
            try:
                os.close(self.master)
                os.close(stamp_read)
                os.setsid()
                fcntl.ioctl(self.slave, termios.TIOCSCTTY, 0)
                for fd in (0, 1, 2):
                    os.dup2(self.slave, fd)
                os.chdir(cwd)
                os.write(stamp_write, str(time.monotonic_ns()).encode())
                os.close(stamp_write)
                os.execve(argv[0], argv, env)
            finally:
                os._exit(127)
        os.close(stamp_write)
        self.pid = pid
        self.exec_ns = int(os.read(stamp_read, 64).decode())
        os.close(stamp_read)
        os.set_blocking(self.master, False)
        self.chunks = []  # (arrival ns, bytes)
        self.status = None
        self.waits = []  # (ns of the last byte before the wait, number of chunks so far)
        self.sent = []  # ns at which each key was sent
        # The program's own peak resident memory, from VmHWM at each wait. The rusage figure
        # would also count the pages of this Python process that the forked child held before
        # its exec.
        self.peak_rss_kb = 0

    def pump(self, timeout):
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return False
        try:
            data = os.read(self.master, 1 << 16)
        except (BlockingIOError, OSError):
            return False
        if data:
            self.chunks.append((time.monotonic_ns(), data))
        return bool(data)

    def exited(self):
        if self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = os.waitstatus_to_exitcode(status)
        return self.status is not None

    def sample_memory(self):
        for line in self.proc("status").splitlines():
            if line.startswith("VmHWM:"):
                self.peak_rss_kb = max(self.peak_rss_kb, int(line.split()[1]))

    def proc(self, name):
        try:
            with open(f"/proc/{self.pid}/{name}") as f:
                return f.read()
        except OSError:
            return ""

    def read_count(self):
        for line in self.proc("io").splitlines():
            if line.startswith("rchar:"):
                return int(line.split()[1])
        return -1

    def until_blocked(self, deadline_s=10):
        """For a program of another make: returns once it sleeps in a read, poll or select with
        its output drained, and gives the time of the last byte before."""
        end = time.monotonic() + deadline_s
        while time.monotonic() < end:
            if self.pump(0.0005):
                continue
            if self.exited():
                raise RuntimeError(f"the program ended (status {self.status}) before it waited")
            stat = self.proc("stat")
            state = stat.rsplit(")", 1)[-1].split()[:1]
            fields = self.proc("syscall").split()
            if state != ["S"] or not fields or not fields[0].isdigit() or int(fields[0]) not in BLOCKING_SYSCALLS:
                continue
            if self.pump(0):
                continue
            self.sample_memory()
            return self.chunks[-1][0] if self.chunks else self.exec_ns
        raise RuntimeError("the program did not wait within %g s" % deadline_s)

    def until_key_wait(self, after_reads, deadline_s):
        """Returns once the program waits for a key with all its output received."""
        end = time.monotonic() + deadline_s
        while time.monotonic() < end:
            if self.pump(0.0005):
                continue
            if self.exited():
                raise RuntimeError(f"the program ended (status {self.status}) before a key wait")
            if self.read_count() < after_reads:
                continue
            if not poll_forever(self.proc("syscall")):
                continue
            if self.pump(0):
                continue
            last = self.chunks[-1][0] if self.chunks else self.exec_ns
            self.waits.append((last, len(self.chunks)))
            self.sample_memory()
            return
        raise RuntimeError("no key wait within %g s" % deadline_s)

    def send(self, key):
        before = self.read_count()
        self.sent.append(time.monotonic_ns())
        os.write(self.master, key)
        return before + len(key)

    def script(self, keys, deadline_s=60):
        reads = 0
        for key in keys:
            self.until_key_wait(reads, deadline_s)
            reads = self.send(key)
        end = time.monotonic() + deadline_s
        while not self.exited():
            self.pump(0.001)
            if time.monotonic() > end:
                raise RuntimeError("the program did not end after its last key")
        while self.pump(0):
            pass
        self.close()
        return self.status

    def close(self):
        for fd in (self.master, self.slave):
            try:
                os.close(fd)
            except OSError:
                pass

    def kill(self):
        if not self.exited():
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        self.close()

    def total(self):
        return sum(len(d) for _, d in self.chunks)

    def segment_bytes(self):
        """Bytes received up to the first wait, between waits, and after the last one."""
        marks = [count for _, count in self.waits] + [len(self.chunks)]
        out, start = [], 0
        for mark in marks:
            out.append(sum(len(d) for _, d in self.chunks[start:mark]))
            start = mark
        return out


def run(argv, term, keys, env_extra=None):
    with tempfile.TemporaryDirectory(prefix="kst-measure.") as cwd:
        p = PtyRun(argv, term, cwd, env_extra)
        try:
            status = p.script(keys)
        except BaseException:
            p.kill()
            raise
        if status != 0:
            raise RuntimeError(f"{argv[0]} ended with status {status}")
        return p


def expected_waits(paint, keys):
    import subprocess

    out = subprocess.run([paint, "--list", b"".join(keys)], capture_output=True, check=True).stdout
    return int(out.split(b" ", 1)[0])


def original_pair(term):
    """The terminal's op string: the backend's every update that draws ends by going back to
    the original colour pair, and cells are never drawn in that pair, so each update holds
    exactly one."""
    import subprocess

    out = subprocess.run(["tput", "-T", term, "op"], capture_output=True).stdout
    return out or None


def updates(p, keys, marker):
    """The updates while the computation started by the pause answer runs: the ends of update
    (marker) and, as a check, the write bursts (writes under 3 ms apart). The last of them is
    the closing prompt, painted at its key wait, and is not counted."""
    first_key = len(keys) - COMPUTE_KEY_FROM_END
    start = p.sent[first_key]
    stop = p.waits[first_key + 1][0]
    chunks = [(t, d) for t, d in p.chunks if start < t <= stop]
    bursts = []
    for t, _ in chunks:
        if bursts and t - bursts[-1][-1] < BURST_GAP_NS:
            bursts[-1].append(t)
        else:
            bursts.append([t])
    ends = [b[-1] for b in bursts]
    if marker:
        text, times = b"", []
        for t, d in chunks:
            text += d
            times.append((len(text), t))
        ends, at = [], text.find(marker)
        while at >= 0:
            ends.append(next(t for length, t in times if length >= at + len(marker)))
            at = text.find(marker, at + 1)
    frames = ends[:-1]
    gaps = [b - a for a, b in zip(frames, frames[1:])]
    seconds = (stop - start) / 1e9
    return len(frames), seconds, (min(gaps) / 1e6 if gaps else None), len(bursts) - 1


def fmt_updates(label, count, seconds, shortest, bursts):
    rate = count / seconds if seconds > 0 else 0.0
    shortest_text = "    -   " if shortest is None else f"{shortest:5.1f} ms"
    return (f"    {label:<40} {count:3d} updates in {seconds * 1000:6.1f} ms = {rate:5.1f}/s,"
            f" shortest gap {shortest_text} ({bursts} write bursts)")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default=os.path.join(here, "..", "..", "build-measure"))
    ap.add_argument("--terms", default="xterm-256color,screen")
    ap.add_argument("--runs", type=int, default=20)
    ap.add_argument("--no-slow", action="store_true")
    ap.add_argument("--detail", action="store_true")
    a = ap.parse_args()
    kestora = os.path.abspath(os.path.join(a.build, "kestora"))
    paint = os.path.abspath(os.path.join(a.build, "kestora_paint_waits"))
    for program in (kestora, paint):
        if not os.access(program, os.X_OK):
            sys.exit(f"{program} is missing: build the targets kestora and kestora_paint_waits first")
    session = keys_of(loan("N"))
    for _, script in COMPUTATIONS:
        keys = keys_of(script)
        n = expected_waits(paint, keys)
        if n != len(keys):
            sys.exit(f"the virtual terminal waits {n} times for a script of {len(keys)} keys")
    valgrind = None if a.no_slow else shutil.which("valgrind")

    for term in a.terms.split(","):
        print(f"TERM={term}")
        measured = run([kestora], term, session)
        floor = run([paint, b"".join(session)], term, session)
        title = b"".join(d for _, d in measured.chunks[: measured.waits[0][1]])
        if TITLE_TEXT not in title:
            sys.exit("the first key wait does not show the title screen")
        m, f = measured.total(), floor.total()
        print(f"  bytes, 30-year amortization session: kestora {m}, key waits only {f}, ratio {m / f:.3f}")
        if a.detail:
            print("    wait  key   kestora  floor   (bytes up to the wait; the last line: after it)")
            for i, (x, y) in enumerate(zip(measured.segment_bytes(), floor.segment_bytes())):
                key = repr(session[i].decode()) if i < len(session) else "end"
                print(f"    {i:4d}  {key:5} {x:8d} {y:6d}")

        marker = original_pair(term)
        print("  updates while computing:")
        runners = [("", [kestora])]
        if valgrind:
            runners.append((", valgrind", [valgrind, "-q", "--tool=memcheck", kestora]))
        for suffix, argv in runners:
            for label, script in COMPUTATIONS:
                keys = keys_of(script)
                print(fmt_updates(label + suffix, *updates(run(argv, term, keys), keys, marker)))

        times = []
        for _ in range(a.runs):
            p = run([kestora], term, [b" ", b" ", b"\r", b" "])
            times.append((p.waits[0][0] - p.exec_ns) / 1e6)
        times.sort()
        q = statistics.quantiles(times, n=4) if len(times) >= 2 else [times[0]] * 3
        print(f"  start, exec to the whole title on the terminal, {len(times)} runs: median {statistics.median(times):.2f} ms,"
              f" min {times[0]:.2f}, quartiles {q[0]:.2f}-{q[2]:.2f}, max {times[-1]:.2f} ms")


if __name__ == "__main__":
    main()
