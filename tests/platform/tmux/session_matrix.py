#!/usr/bin/env python3
"""One whole session of KESTORA in real terminals, screen by screen against the virtual
terminal: the title, the introduction, the menu, a savings projection pausing at each year, a
loan payment, a 30-year amortization pausing at each year end and the farewell, typed into
tmux under each TERM of the table below and into GNU screen (TERM=screen) run inside a tmux
pane. At every key wait the pane must show, cell by cell, the characters and colours (from
capture-pane -e) and the cursor of the screen that the same keys make on the virtual terminal,
which writer_sessions prints; only then is the next key typed.

    session_matrix.py PATH-OF-KESTORA PATH-OF-WRITER_SESSIONS
"""
import contextlib
import io
import os
import shutil
import string
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import screen_check  # noqa: E402

ROWS, COLS = 25, 80
KEYS = ("  "
        "11000\r100\r3\r6\r101\r2000NY" + " " * 11 +   # savings, pausing at each of 10 years
        "2100000\r9.5\r\r30M N"                           # a loan payment
        "3100000\r9.5\r840.85\r1\r1990MNY" + " " * 31 +   # amortization, pausing at each year end
        "\r ")                                            # the menu's Enter, then the farewell
# (how the terminal is run, TERM inside it)
TERMINALS = [("tmux", "tmux-256color"), ("tmux", "screen-256color"), ("tmux", "xterm-256color"), ("tmux", "xterm"),
             ("screen", "screen")]
SECONDS_A_SCREEN = 10
LETTERS = [c for c in string.ascii_letters + string.digits]


def colour_mode(term):
    colours = subprocess.run(["tput", "-T", term, "colors"], capture_output=True, text=True).stdout.strip()
    colours = int(colours) if colours.isdigit() else 0
    return "sixteen" if colours >= 16 else "eight" if colours >= 8 else "mono"


def model_screens(writer_sessions, term):
    """The screens of the session's key waits in the golden form of screen_check.py."""
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TERM": term, "LC_ALL": "C.UTF-8"}
    done = subprocess.run([writer_sessions, str(ROWS), str(COLS), "session=" + KEYS], capture_output=True, env=env,
                          check=True)
    lines = done.stdout.decode().split("\n")
    screens, at = [], 0
    while at < len(lines):
        words = lines[at].split(" ")
        if words[0] != "wait":
            at += 1
            continue
        cursor = f"{words[1]},{words[2]}"
        rows = [[tuple(int(p, 16) for p in cell.split(":")[:2]) for cell in line.split(" ")]
                for line in lines[at + 1:at + 1 + ROWS]]
        attributes = sorted({attr for row in rows for _, attr in row})
        letter = dict(zip(attributes, LETTERS))
        golden = [f"cursor {cursor}"]
        golden += ["|" + "".join(chr(code) for code, _ in row) + "|" for row in rows]
        golden.append("attributes " + " ".join(f"{letter[a]}={a:02X}" for a in attributes))
        golden += ["|" + "".join(letter[attr] for _, attr in row) + "|" for row in rows]
        screens.append("\n".join(golden) + "\n")
        at += 1 + ROWS
    return screens


class Pane:
    """The program in tmux (under TERM) or in screen, as a user sees it: in a tmux pane of its
    own, the viewer, whose terminal is tmux-256color. Under tmux the viewer runs a client of the
    program's tmux server: tmux's own capture of a pane leaves out the colour of erased cells,
    which its clients are shown."""

    def __init__(self, folder, runner, term, kestora):
        self.status = os.path.join(folder, "status")
        self.viewer = os.path.join(folder, "viewer")
        self.inner = os.path.join(folder, "inner") if runner == "tmux" else None
        # The status appears whole, by a rename, never as a file still being written.
        program = (f"cd '{folder}' && KESTORA_PRINTER='{folder}/LPT1' '{kestora}'; "
                   f"echo $? > '{self.status}.tmp' && mv '{self.status}.tmp' '{self.status}'")
        if runner == "tmux":
            self.start(self.inner, term, ["bash", "-c", program])
            command = ["env", "-u", "TMUX", "TERM=tmux-256color", "tmux", "-S", self.inner, "attach"]
        else:
            screenrc = os.path.join(folder, "screenrc")
            with open(screenrc, "w") as f:
                f.write(f"startup_message off\nterm {term}\nmsgwait 0\nvbell off\naltscreen on\ndefutf8 on\n"
                        "hardstatus off\nescape ^]]\n")
            os.makedirs(os.path.join(folder, "screens"), mode=0o700)
            command = ["env", "-u", "TMUX", "SCREENDIR=" + os.path.join(folder, "screens"), "screen", "-U", "-c",
                       screenrc, "bash", "-c", program]
        self.start(self.viewer, "tmux-256color", command)
        if self.inner is not None:
            deadline = time.monotonic() + SECONDS_A_SCREEN
            while not self.tmux(self.inner, "list-clients").strip() and time.monotonic() < deadline:
                time.sleep(0.05)

    @staticmethod
    def start(socket, term, command):
        conf = socket + ".conf"
        with open(conf, "w") as f:
            f.write("set -s escape-time 0\nset -g status off\nset -g remain-on-exit on\nset -g history-limit 100\n"
                    f"set -g default-terminal \"{term}\"\n")
        Pane.tmux(socket, "-f", conf, "new-session", "-d", "-x", str(COLS), "-y", str(ROWS), *command)

    @staticmethod
    def tmux(socket, *arguments):
        return subprocess.run(["tmux", "-S", socket, *arguments], capture_output=True).stdout.decode(
            "utf-8", errors="replace")

    def capture(self):
        return self.tmux(self.viewer, "capture-pane", "-p", "-e", "-N")

    def cursor(self):
        return self.tmux(self.viewer, "display-message", "-p", "#{cursor_y},#{cursor_x}").strip()

    def type(self, key):
        target = self.inner or self.viewer
        if key == "\r":
            self.tmux(target, "send-keys", "Enter")
        elif key == " ":
            self.tmux(target, "send-keys", "Space")
        else:
            self.tmux(target, "send-keys", "-l", "--", key)

    def stop(self):
        for socket in (self.viewer, self.inner):
            if socket is not None:
                self.tmux(socket, "kill-server")


def differences(golden_path, mode, pane):
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        differ = screen_check.compare([golden_path, mode, "--cursor", pane.cursor(), "--blanks-by-background"],
                                      pane.capture())
    return out.getvalue() if differ else None


def run(kestora, writer_sessions, runner, term):
    name = f"{runner}, TERM={term}"
    mode = colour_mode(term)
    screens = model_screens(writer_sessions, term)
    if len(screens) != len(KEYS):
        return [f"{name}: {len(screens)} key waits for {len(KEYS)} keys"]
    with tempfile.TemporaryDirectory(prefix="kst-matrix.") as folder:
        pane = Pane(folder, runner, term, kestora)
        try:
            for i, (screen, key) in enumerate(zip(screens, KEYS)):
                golden = os.path.join(folder, "golden")
                with open(golden, "w", encoding="utf-8") as f:
                    f.write(screen)
                deadline = time.monotonic() + SECONDS_A_SCREEN
                # A key wait that shows what the one before it showed is only told apart by time.
                if i > 0 and screens[i - 1] == screen:
                    time.sleep(0.3)
                while (problems := differences(golden, mode, pane)) is not None and time.monotonic() < deadline:
                    time.sleep(0.05)
                if problems is not None:
                    return [f"{name}, key wait {i + 1} of {len(KEYS)} ({mode} colours):\n{problems}"]
                pane.type(key)
            deadline = time.monotonic() + SECONDS_A_SCREEN
            while not os.path.exists(pane.status) and time.monotonic() < deadline:
                time.sleep(0.05)
            if not os.path.exists(pane.status):
                return [f"{name}: the program did not end after the farewell"]
            with open(pane.status) as f:
                status = f.read().strip()
            return [] if status == "0" else [f"{name}: exit status {status}"]
        finally:
            pane.stop()


def main():
    kestora, writer_sessions = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.environ["LC_ALL"] = "C.UTF-8"
    if not os.environ.get("TERM") or os.environ["TERM"] == "dumb":
        os.environ["TERM"] = "xterm-256color"
    failures = 0
    for runner, term in TERMINALS:
        if shutil.which(runner) is None:
            # GNU screen is a test dependency of its own (Debian: screen); tmux runs every check here.
            print(f"SKIP {runner}, TERM={term}: {runner} is not installed")
            failures += runner == "tmux"
            continue
        started = time.monotonic()
        problems = run(kestora, writer_sessions, runner, term)
        seconds = time.monotonic() - started
        print(("FAIL " if problems else "ok   ") + f"{runner}, TERM={term} ({seconds:.1f} s)")
        for problem in problems:
            print(problem)
        failures += bool(problems)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
