# Runs the built program as a user's shell would, on a pseudo-terminal of its own (80x25, its
# controlling terminal), with standard output and standard error caught in files. Shared by the
# tests/program/*_test.py checks.
import fcntl
import os
import pty
import resource
import select
import signal
import struct
import termios
import time

ENVIRONMENT = {"TERM": "xterm", "LANG": "C.UTF-8", "PATH": "/usr/bin:/bin"}


class Run:
    """What one run left: `status` (None when it was still running and was killed),
    `screen` (the bytes it wrote to the terminal), `stdout`, `stderr`, and `modes_kept`
    (whether the terminal's modes are as before)."""

    def __init__(self):
        self.status = None
        self.screen = b""
        self.stdout = b""
        self.stderr = b""
        self.modes_kept = True


def run(program, arguments, work, limit_kb=None, until=None, seconds=10, environment=None, answer=None):
    """Runs `program` in the folder `work`. `limit_kb` limits its address space; when the
    terminal shows the bytes `until`, it is killed there. `environment` adds to or replaces the
    environment's variables (bytes or text); `answer`, a pair of bytes (shown, typed), types
    the second once the terminal shows the first; a list of such pairs is answered in its
    order, each shown text looked for in what came after the previous one. Its output files go
    to `work`/.out."""
    out_dir = os.path.join(work, ".out")
    os.makedirs(out_dir, exist_ok=True)
    stdout_path = os.path.join(out_dir, "stdout")
    stderr_path = os.path.join(out_dir, "stderr")
    pid, master = pty.fork()
    if pid == 0:
        try:
            for path, target in ((stdout_path, 1), (stderr_path, 2)):
                fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
                os.dup2(fd, target)
            os.chdir(work)
            if limit_kb is not None:
                limit = limit_kb * 1024
                resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
            os.execve(program, [program] + list(arguments), {**ENVIRONMENT, **(environment or {})})
        finally:
            os._exit(100)
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    modes_before = termios.tcgetattr(master)
    result = Run()
    answers = list(answer) if isinstance(answer, list) else [answer] if answer is not None else []
    seen = 0
    deadline = time.monotonic() + seconds
    while True:
        ready, _, _ = select.select([master], [], [], 0.02)
        if ready:
            try:
                result.screen += os.read(master, 65536)
            except OSError:
                pass
        if answers and answers[0][0] in result.screen[seen:]:
            shown, typed = answers.pop(0)
            seen = result.screen.index(shown, seen) + len(shown)
            os.write(master, typed)
        done, raw = os.waitpid(pid, os.WNOHANG)
        if done:
            result.status = os.waitstatus_to_exitcode(raw)
            break
        if (until is not None and until in result.screen) or time.monotonic() > deadline:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
            os.close(master)
            return result
    try:
        while True:
            more = os.read(master, 65536)
            if not more:
                break
            result.screen += more
    except OSError:
        pass
    try:
        result.modes_kept = termios.tcgetattr(master) == modes_before
    except termios.error:
        pass
    os.close(master)
    with open(stdout_path, "rb") as f:
        result.stdout = f.read()
    with open(stderr_path, "rb") as f:
        result.stderr = f.read()
    return result


def files_left(work):
    """The files the program created in `work` (its own output files aside)."""
    return sorted(name for name in os.listdir(work) if name != ".out")
