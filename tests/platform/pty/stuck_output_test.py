#!/usr/bin/env python3
"""A signal that ends the program is acted on even when the terminal has stopped reading.

The terminal demo runs on a pseudo-terminal whose master side is never read, as behind a
stalled link. Resizes make it repaint the whole screen until its output fills the terminal
and it sits in a write that cannot finish. Then SIGTERM, or SIGHUP, must end it within a
second, by that signal, with the terminal's modes given back.

    stuck_output_test.py PATH-OF-TERMINAL_DEMO
"""
import fcntl
import os
import signal
import struct
import sys
import termios
import time

# How long the program may take to go once the signal is sent.
DEADLINE_SECONDS = 1.0
# The output counts as stuck when the bytes waiting on the master side have not grown for
# this long while resizes kept asking for repaints.
STUCK_AFTER_SECONDS = 0.5
FILL_LIMIT_SECONDS = 20.0


def set_size(fd, rows, cols):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))


def waiting_bytes(master):
    return struct.unpack("i", fcntl.ioctl(master, termios.FIONREAD, b"\0\0\0\0"))[0]


def start(demo):
    master, slave = os.openpty()
    set_size(master, 25, 80)
    modes_before = termios.tcgetattr(slave)
    pid = os.fork()
    if pid == 0:
        try:
            os.close(master)
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
            for fd in (0, 1, 2):
                os.dup2(slave, fd)
            env = {"TERM": "xterm-256color", "LC_ALL": "C.UTF-8", "PATH": os.environ.get("PATH", "/usr/bin:/bin")}
            os.execve(demo, [demo, "--poll"], env)
        finally:
            os._exit(127)
    return pid, master, slave, modes_before


def fill_output(pid, master):
    """Resizes until the program's output no longer drains; false if it never sticks."""
    last = -1
    steady_since = time.monotonic()
    give_up = steady_since + FILL_LIMIT_SECONDS
    wide = False
    while time.monotonic() < give_up:
        if os.waitpid(pid, os.WNOHANG) != (0, 0):
            print("the program ended while its output was being filled", file=sys.stderr)
            return False
        wide = not wide
        set_size(master, 25, 81 if wide else 80)
        time.sleep(0.02)
        now = waiting_bytes(master)
        if now != last:
            last = now
            steady_since = time.monotonic()
        elif now > 0 and time.monotonic() - steady_since >= STUCK_AFTER_SECONDS:
            return True
    print(f"the output never stuck ({last} bytes waiting)", file=sys.stderr)
    return False


def wait_gone(pid, seconds):
    end = time.monotonic() + seconds
    while True:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            return status
        if time.monotonic() >= end:
            return None
        time.sleep(0.01)


def ends_while_stuck(demo, signal_number):
    pid, master, slave, modes_before = start(demo)
    ok = True
    try:
        if not fill_output(pid, master):
            return False
        sent = time.monotonic()
        os.kill(pid, signal_number)
        status = wait_gone(pid, DEADLINE_SECONDS)
        if status is None:
            print(f"still running {DEADLINE_SECONDS} s after the signal", file=sys.stderr)
            return False
        took = time.monotonic() - sent
        if not os.WIFSIGNALED(status) or os.WTERMSIG(status) != signal_number:
            print(f"ended with status {status:#x}, not by signal {signal_number}", file=sys.stderr)
            ok = False
        if termios.tcgetattr(slave) != modes_before:
            print("terminal modes not given back", file=sys.stderr)
            ok = False
        print(f"  gone {took * 1000:.0f} ms after the signal, {waiting_bytes(master)} bytes unread")
        return ok
    finally:
        try:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
        except (ProcessLookupError, ChildProcessError):
            pass
        os.close(master)
        os.close(slave)


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    demo = sys.argv[1]
    failed = 0
    for name, number in (("SIGTERM", signal.SIGTERM), ("SIGHUP", signal.SIGHUP)):
        passed = ends_while_stuck(demo, number)
        print(f"{'PASS' if passed else 'FAIL'}: {name} ends the program while the terminal does not read")
        failed += 0 if passed else 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
