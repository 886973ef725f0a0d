# Runs the built program as a user's shell would, on a pseudo-terminal of its own (80x25, its
# controlling terminal), with standard output and standard error caught in files; or, as a
# Terminal, on one that the test plays while the program runs. Shared by the
# tests/program/*_test.py checks.
import fcntl
import os
import pty
import resource
import select
import signal
import struct
import sys
import tempfile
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
    # The program starts only once its terminal has its size and its modes have been read, as
    # from a shell: a test slow to look (on a loaded machine) would otherwise read the modes the
    # program itself has set as the ones it must give back, or start it on a terminal of no size.
    go_read, go_write = os.pipe()
    pid, master = pty.fork()
    if pid == 0:
        try:
            os.close(go_write)
            for path, target in ((stdout_path, 1), (stderr_path, 2)):
                fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
                os.dup2(fd, target)
            os.chdir(work)
            os.read(go_read, 1)
            if limit_kb is not None:
                limit = limit_kb * 1024
                resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
            os.execve(program, [program] + list(arguments), {**ENVIRONMENT, **(environment or {})})
        finally:
            os._exit(100)
    os.close(go_read)
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    modes_before = termios.tcgetattr(master)
    os.write(go_write, b"!")
    os.close(go_write)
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


def set_size(fd, rows, cols):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))


class Terminal:
    """The program on a pseudo-terminal of `rows` x `cols` (80x24 unless told), where the test
    plays the terminal as the program runs. `answers`: the terminal answers the size report and
    the device attributes; `grows`: it takes the request for 80x25. Standard error goes to
    `work`/stderr, the printer to `work`/LPT1."""

    def __init__(self, program, work, answers=False, grows=False, environment=None, rows=24, cols=80):
        self.answers, self.grows, self.output, self.seen = answers, grows, b"", 0
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                os.chdir(work)
                # The program starts on a terminal of its size already, as from a shell.
                while struct.unpack("HHHH", fcntl.ioctl(0, termios.TIOCGWINSZ, bytes(8)))[:2] != (rows, cols):
                    time.sleep(0.01)
                fd = os.open(os.path.join(work, "stderr"), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
                os.dup2(fd, 2)
                # As a shell starts it: Python ignores these two for itself, and an ignored
                # signal stays ignored across exec.
                for number in (signal.SIGPIPE, signal.SIGXFSZ):
                    signal.signal(number, signal.SIG_DFL)
                os.execve(program, [program], {**ENVIRONMENT, "KESTORA_PRINTER": os.path.join(work, "LPT1"),
                                               **(environment or {})})
            finally:
                os._exit(100)
        self.modes_before = termios.tcgetattr(self.fd)
        set_size(self.fd, rows, cols)
        self.status = None

    def pump(self, seconds):
        """Reads what the program writes for up to `seconds`, answering as the terminal would."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and self.status is None:
            ready, _, _ = select.select([self.fd], [], [], 0.02)
            if ready:
                try:
                    self.output += os.read(self.fd, 65536)
                except OSError:
                    pass
            new = self.output[self.seen:]
            self.seen = len(self.output)
            if self.answers and b"\x1b[18t" in new:
                os.write(self.fd, b"\x1b[8;24;80t")
            if self.answers and b"\x1b[c" in new:
                os.write(self.fd, b"\x1b[?62;22c")
            if self.grows and b"\x1b[8;25;80t" in new:
                set_size(self.fd, 25, 80)
            done, raw = os.waitpid(self.pid, os.WNOHANG)
            if done:
                self.status = os.waitstatus_to_exitcode(raw)

    def until(self, text, seconds=5):
        deadline = time.monotonic() + seconds
        while text not in self.output and time.monotonic() < deadline and self.status is None:
            self.pump(0.05)
        return text in self.output

    def type(self, keys):
        os.write(self.fd, keys)

    def end(self, seconds=5):
        deadline = time.monotonic() + seconds
        while self.status is None and time.monotonic() < deadline:
            self.pump(0.05)
        if self.status is None:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        try:
            while True:
                more = os.read(self.fd, 65536)
                if not more:
                    break
                self.output += more
        except OSError:
            pass
        try:
            self.modes_kept = termios.tcgetattr(self.fd) == self.modes_before
        except termios.error:
            self.modes_kept = True
        os.close(self.fd)
        return self.status


def run_cases(cases):
    """Each case of `cases`, (name, check, *arguments), as check(program, work, *arguments):
    the program the one named first on the command line, `work` a folder of the case's own;
    the check gives the problems it found. One line a case, ok or FAIL with the problems below
    it; the exit status 1 when any case failed."""
    program = os.path.abspath(sys.argv[1])
    failed = 0
    for name, check, *arguments in cases:
        with tempfile.TemporaryDirectory() as work:
            problems = check(program, work, *arguments)
        print(("FAIL " if problems else "ok   ") + name + "".join("\n     " + p for p in problems))
        failed += bool(problems)
    return 1 if failed else 0
