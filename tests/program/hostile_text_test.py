# Text from outside on standard error: an unknown argument, a KESTORA_PRINTER path, a TERM
# value, a --paper name and the two paths of --pdf holding escape sequences, controls, C1 bytes, bytes that are not UTF-8 and a valid
# non-ASCII letter. Each line the built program writes for them is one line, holds no byte below
# 0x20 but its final new line, and shows the text with its bytes visible.
#
#   python3 hostile_text_test.py PATH-OF-KESTORA BUILD-FOLDER
import os
import subprocess
import sys
import tempfile

from pty_program import files_left, run

KESTORA = os.path.abspath(sys.argv[1])

# The paper names the program knows, from the paper library's own tool, in its order.
KNOWN_PAPERS = b", ".join(subprocess.run(["paperconf", "-a"], capture_output=True, check=True).stdout.split())

# A printer stream outside the folder the runs are watched in, for the runs that need one.
STREAM_FOLDER = tempfile.TemporaryDirectory(prefix="kst-hostile-in.")
STREAM = os.path.join(STREAM_FOLDER.name, "in").encode()
with open(STREAM, "wb") as stream:
    stream.write(b"A\r\f")

# what it is, its bytes, how the line shows them in a UTF-8 locale
HOSTILE = [
    ("a title set by ESC ] ... BEL", b"x\x1b]2;PWNED\x07y", b"x\\e]2;PWNED\\ay"),
    ("a screen cleared by ESC [", b"\x1b[2J\x1b[Hz", b"\\e[2J\\e[Hz"),
    ("a carriage return and a line feed", b"one\rtwo\nthree", b"one\\rtwo\\nthree"),
    ("a tab and another C0 control", b"a\tb\x01c", b"a\\tb\\x01c"),
    ("DEL", b"a\x7fb", b"a\\x7fb"),
    ("the C1 control CSI as UTF-8", b"a\xc2\x9b2Jb", b"a\\xc2\\x9b2Jb"),
    ("the C1 control CSI as a lone byte", b"a\x9b2Jb", b"a\\x9b2Jb"),
    ("bytes that are not UTF-8", b"a\xff\xc3(b", b"a\\xff\\xc3(b"),
    ("a backslash", b"a\\eb", b"a\\\\eb"),
    ("a valid letter beyond ASCII", "caf\u00e9".encode(), "caf\u00e9".encode()),
]

# Where the text goes in: (what, how to run the program with it, the status, the line expected).
# The error report after an unusable printer waits for a key, which is typed.
CONTEXTS = [
    (
        "an unknown argument",
        lambda text, work: run(KESTORA, [text], work, seconds=5),
        64,
        lambda shown, work: b"kestora: unknown argument '" + shown + b"'; see 'kestora --help'\n",
    ),
    (
        "KESTORA_PRINTER",
        lambda text, work: run(
            KESTORA,
            [],
            work,
            environment={"KESTORA_PRINTER": os.fsencode(work) + b"/no/" + text},
            answer=(b"Type any key", b" "),
        ),
        1,
        lambda shown, work: b'kestora: error 022: cannot open the printer file "'
        + os.fsencode(work)
        + b"/no/"
        + shown
        + b'": No such file or directory (set KESTORA_PRINTER to a writable path)\n',
    ),
    (
        "a --paper name",
        lambda text, work: run(KESTORA, [b"--pdf", b"--paper", text, STREAM, b"out.pdf"], work, seconds=5),
        64,
        lambda shown, work: b"kestora: unknown paper '" + shown + b"' (known: " + KNOWN_PAPERS
        + b"); see 'kestora --help'\n",
    ),
    (
        "the input of --pdf",
        lambda text, work: run(KESTORA, [b"--pdf", os.fsencode(work) + b"/no/" + text, b"out.pdf"], work, seconds=5),
        1,
        lambda shown, work: b"kestora: cannot read " + os.fsencode(work) + b"/no/" + shown
        + b": No such file or directory\n",
    ),
    (
        "the output of --pdf",
        lambda text, work: run(KESTORA, [b"--pdf", STREAM, os.fsencode(work) + b"/no/" + text], work, seconds=5),
        1,
        lambda shown, work: b"kestora: cannot write " + os.fsencode(work) + b"/no/" + shown
        + b": No such file or directory\n",
    ),
    (
        "TERM",
        lambda text, work: run(KESTORA, [], work, seconds=5, environment={"TERM": text}),
        1,
        lambda shown, work: b"kestora: the terminal type '" + shown + b"' is not known to terminfo\n",
    ),
]


def main():
    failures = []
    for where, start, status, line in CONTEXTS:
        for what, text, shown in HOSTILE:
            name = f"{what} in {where}"
            with tempfile.TemporaryDirectory(prefix="kst-hostile.") as work:
                work = os.path.realpath(work)
                result = start(text, work)
                err = result.stderr
                if result.status != status:
                    failures.append(f"{name}: status {result.status}, expected {status}")
                if err.count(b"\n") != 1 or not err.endswith(b"\n"):
                    failures.append(f"{name}: not one line: {err!r}")
                if any(byte < 0x20 for byte in err[:-1]):
                    failures.append(f"{name}: a control byte in {err!r}")
                if err != line(shown, work):
                    failures.append(f"{name}: stderr {err!r}, expected {line(shown, work)!r}")
                if not result.modes_kept:
                    failures.append(f"{name}: the terminal's modes were not given back")
                if files_left(work):
                    failures.append(f"{name}: created {files_left(work)}")
    for failure in failures:
        print("FAIL " + failure)
    print(f"{len(CONTEXTS) * len(HOSTILE)} lines, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
