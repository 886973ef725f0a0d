# The program's command line, on a terminal of its own: asking for help or the version, or
# giving an argument it does not know, answers on stdout or stderr with its status, and neither
# takes over the terminal nor creates a file (the printer's LPT1 among them).
#
#   python3 arguments_test.py PATH-OF-KESTORA BUILD-FOLDER
import os
import re
import sys
import tempfile

from pty_program import files_left, run

KESTORA = os.path.abspath(sys.argv[1])
BUILD = sys.argv[2]


def project_version():
    # The version the build was configured with, read from CMake's cache, not from the program.
    with open(os.path.join(BUILD, "CMakeCache.txt")) as cache:
        for line in cache:
            if line.startswith("CMAKE_PROJECT_VERSION:"):
                return line.strip().split("=", 1)[1]
    raise SystemExit("FAIL no project version in the CMake cache")


VERSION = project_version()
USAGE = r"^Usage: kestora \[--help \| --version\]\n"
HELP_MENTIONS = ["--pdf IN OUT", "KESTORA_PRINTER", "ESCDELAY", "NO_COLOR", "Ctrl-C", "64"]

# arguments, status, stdout and stderr (regular expressions)
CASES = [
    (["--help"], 0, USAGE, "^$"),
    (["-h"], 0, USAGE, "^$"),
    (["--version"], 0, rf"^kestora {re.escape(VERSION)}\n$", "^$"),
    (["-V"], 0, rf"^kestora {re.escape(VERSION)}\n$", "^$"),
    (["--version", "--help"], 0, rf"^kestora {re.escape(VERSION)}\n$", "^$"),
    (["--bogus"], 64, "^$", "^kestora: unknown argument '--bogus'; see 'kestora --help'\n$"),
    (["LPT1"], 64, "^$", "^kestora: unknown argument 'LPT1'; see 'kestora --help'\n$"),
    (["--help", "-x"], 64, "^$", "^kestora: unknown argument '-x'; see 'kestora --help'\n$"),
    (["--HELP"], 64, "^$", "^kestora: unknown argument '--HELP'; see 'kestora --help'\n$"),
    ([""], 64, "^$", "^kestora: unknown argument ''; see 'kestora --help'\n$"),
    # The PDF command takes the arguments after it as its own.
    (["--pdf", "missing.prn", "out.pdf"], 1, "^$", "^kestora: cannot read missing.prn"),
    (["--pdf"], 64, "^$", "^kestora: "),
]


def main():
    failures = []
    for arguments, status, stdout, stderr in CASES:
        with tempfile.TemporaryDirectory(prefix="kst-args.") as work:
            result = run(KESTORA, arguments, work, seconds=5)
            name = " ".join(repr(a) for a in arguments)
            out = result.stdout.decode()
            if result.status != status:
                failures.append(f"{name}: status {result.status}, expected {status}")
            if not re.search(stdout, out):
                failures.append(f"{name}: stdout {out!r}")
            if not re.search(stderr, result.stderr.decode()):
                failures.append(f"{name}: stderr {result.stderr!r}")
            if result.screen:
                failures.append(f"{name}: wrote {len(result.screen)} bytes to the terminal")
            if files_left(work):
                failures.append(f"{name}: created {files_left(work)}")
            if arguments == ["--help"]:
                failures += [f"--help does not mention {word}" for word in HELP_MENTIONS if word not in out]
                failures += [f"--help line wider than 79 columns: {line!r}" for line in out.splitlines() if len(line) > 79]
    for failure in failures:
        print("FAIL " + failure)
    print(f"{len(CASES)} command lines, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
