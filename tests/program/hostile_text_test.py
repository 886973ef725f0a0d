# Text from outside on standard error: an unknown argument, a KESTORA_PRINTER path, a TERM
# value, a --paper name and the two paths of --pdf holding escape sequences, controls, C1 bytes,
# characters that reorder a line, bytes that are not UTF-8 and a valid non-ASCII letter. Each line
# the built program writes for them is one line, holds no byte below 0x20 but its final new line,
# and shows the text with its bytes visible. After a run that printed into such a path, the
# command the line suggests gives bash (and sh, where it reads the word) exactly the path. A text
# of 100,000 characters, or of 1,000 as a TERM value or a --paper name, is shown by its two
# ends, saying so after its closing quote.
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
    ("a right-to-left override", "a\u202etxt.exe".encode(), b"a\\xe2\\x80\\xaetxt.exe"),
    (
        "isolates and directional marks",
        "\u2067a\u2069\u200f\u200e\u061cb".encode(),
        b"\\xe2\\x81\\xa7a\\xe2\\x81\\xa9\\xe2\\x80\\x8f\\xe2\\x80\\x8e\\xd8\\x9cb",
    ),
    ("quotes and what a shell expands", b"it's $HOME `id` !x *", b"it's $HOME `id` !x *"),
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


# From the title through the menu to a loan printed, back at the menu and out through the
# farewell: (what the screen shows, what is typed then).
PRINT_A_LOAN = [
    (b"KESTORA", b" "),
    (b"Developed by Varnok", b" "),
    (b"Enter Selection", b"2"),
    (b"LOAN AMOUNT", b"100000\r9.5\r360\rm"),
    (b"The payments will be", b"y"),
    (b"Enter Selection", b"\x1b"),
    (b"I hoped this software package", b" "),
]


def grouped(count):
    return f"{count:,}".encode()


def printed_by(shell, word):
    """What `shell -c 'printf %s WORD'` writes, or None when the shell fails."""
    done = subprocess.run([shell, "-c", b"printf %s " + word], capture_output=True)
    return done.stdout if done.returncode == 0 else None


# Whether sh reads $'...' (Debian 12's dash does not).
SH_READS_ANSI_QUOTES = printed_by("sh", b"$'x'") == b"x"


def printed_to_line_failures():
    """A loan printed into a file named by each hostile text: the line names the path with its
    bytes visible, and the command it suggests gives the shells exactly the path."""
    failures = []
    for what, text, shown in HOSTILE:
        name = f"{what} in the printed-to line"
        with tempfile.TemporaryDirectory(prefix="kst-hostile.") as work:
            work = os.path.realpath(work)
            path = os.fsencode(work) + b"/" + text
            result = run(KESTORA, [], work, environment={"KESTORA_PRINTER": path}, answer=list(PRINT_A_LOAN))
            err = result.stderr
            size = os.path.getsize(path) if os.path.exists(path) else 0
            start = b"kestora: printed " + grouped(size) + b' bytes to "' + os.fsencode(work) + b"/" + shown
            start += b'"; for a PDF of its pages: kestora --pdf '
            if result.status != 0 or size == 0:
                failures.append(f"{name}: status {result.status}, {size} bytes printed")
                continue
            if any(byte < 0x20 for byte in err[:-1]) or err.count(b"\n") != 1:
                failures.append(f"{name}: not one line of visible bytes: {err!r}")
            figures = b" out.pdf; for its figures: kestora --csv "
            word, _, second = err[len(start) :].partition(figures)
            if not err.startswith(start) or second != word + b" out.csv\n":
                failures.append(f"{name}: stderr {err!r}, expected {start!r}WORD{figures!r}WORD out.csv")
                continue
            # Plain single quotes where they suffice: where the line shows the path as it is, its
            # backslashes aside (a backslash is itself inside single quotes, in sh as in bash).
            if word.startswith(b"$'") == (shown.replace(b"\\\\", b"\\") == text):
                failures.append(f"{name}: the word {word!r}")
            shells = ["bash", "sh"] if SH_READS_ANSI_QUOTES or not word.startswith(b"$'") else ["bash"]
            for shell in shells:
                if printed_by(shell, word) != path:
                    failures.append(f"{name}: {shell} reads {word!r} as {printed_by(shell, word)!r}")
    return failures


def long_text_failures():
    """A text of 100,000 characters, as a KESTORA_PRINTER path and as an argument, and one of
    1,000 as a --paper name and as a TERM value (or of 500, which terminfo looks up): one line
    of its first and last 200 characters around an ellipsis, which says so after the closing
    quote."""
    failures = []
    text = b"h" * 200 + b"m" * 99_600 + b"t" * 200
    thousand = b"h" * 200 + b"m" * 600 + b"t" * 200
    shortened = b"h" * 200 + "\u2026".encode() + b"t" * 200
    with tempfile.TemporaryDirectory(prefix="kst-hostile.") as work:
        work = os.path.realpath(work)
        path = os.fsencode(work) + b"/" + text
        cases = [
            (
                "a KESTORA_PRINTER path",
                run(KESTORA, [], work, environment={"KESTORA_PRINTER": path}, answer=(b"Type any key", b" ")),
                1,
                b'kestora: error 022: cannot open the printer file "'
                + path[:200]
                + "\u2026".encode()
                + b"t" * 200
                + b'" ('
                + grouped(len(path))
                + b" characters, shortened): File name too long (set KESTORA_PRINTER to a writable path)\n",
            ),
            (
                "an argument",
                run(KESTORA, [text], work, seconds=5),
                64,
                b"kestora: unknown argument '"
                + b"h" * 200
                + "\u2026".encode()
                + b"t" * 200
                + b"' (100,000 characters, shortened); see 'kestora --help'\n",
            ),
            (
                "an argument in the C locale",
                run(KESTORA, [text], work, seconds=5, environment={"LANG": "C"}),
                64,
                b"kestora: unknown argument '"
                + b"h" * 200
                + b"..."
                + b"t" * 200
                + b"' (100,000 characters, shortened); see 'kestora --help'\n",
            ),
            # terminfo looks up no name longer than 512 characters, and says so as of a missing
            # database.
            (
                "a TERM value",
                run(KESTORA, [], work, seconds=5, environment={"TERM": thousand}),
                1,
                b"kestora: no terminfo database to look up the terminal type '"
                + shortened
                + b"' (1,000 characters, shortened)\n",
            ),
            (
                "a TERM value terminfo looks up",
                run(KESTORA, [], work, seconds=5, environment={"TERM": thousand[:300] + thousand[-200:]}),
                1,
                b"kestora: the terminal type '" + shortened + b"' (500 characters, shortened) is not known to terminfo\n",
            ),
            (
                "a --paper name",
                run(KESTORA, [b"--pdf", b"--paper", thousand, STREAM, b"out.pdf"], work, seconds=5),
                64,
                b"kestora: unknown paper '"
                + shortened
                + b"' (1,000 characters, shortened) (known: "
                + KNOWN_PAPERS
                + b"); see 'kestora --help'\n",
            ),
        ]
        for what, result, status, line in cases:
            if result.status != status or result.stderr != line:
                failures.append(f"{what} too long to show whole: status {result.status}, stderr {result.stderr[:600]!r}")
    return failures


def main():
    failures = printed_to_line_failures() + long_text_failures()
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
    print(f"{len(CONTEXTS) * len(HOSTILE) + len(HOSTILE) + 6} lines, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
