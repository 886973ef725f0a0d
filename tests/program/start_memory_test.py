# The program started with too little memory: the address space limit at which it just starts
# is searched for, then every limit below it, a page apart, down to where the system's loader
# itself gives up. Each of those starts must either run (a library that finds memory short may
# take a leaner way, the C locale say) or end cleanly: "kestora: not enough memory" on stderr
# and status 2, the terminal's modes as they were, no printer file created, and never an abort,
# a crash or a misleading complaint about the terminal. At least one of them must be the
# program's own "Not enough memory" on the screen, its working memory refused.
#
#   python3 start_memory_test.py PATH-OF-KESTORA BUILD-FOLDER
import os
import sys
import tempfile

from pty_program import files_left, run

KESTORA = os.path.abspath(sys.argv[1])
PAGE_KB = 4
STARTED = b"KESTORA"        # on the title screen, drawn once the program runs
LOADER_STATUS = 127         # the dynamic loader gave up before the program ran


def kind_of(result):
    if result.status is None:
        return "started" if STARTED in result.screen else "hung"
    if result.status == LOADER_STATUS and not result.stderr.startswith(b"kestora: "):
        return "loader"
    if result.status == 2 and result.stderr == b"kestora: not enough memory\n":
        return "no memory"
    return "failed"


def start(limit_kb, work):
    """One start under the limit: its kind, what it left, and the files it created (removed)."""
    result = run(KESTORA, [], work, limit_kb=limit_kb, until=STARTED)
    created = files_left(work)
    for name in created:
        os.remove(os.path.join(work, name))
    return kind_of(result), result, created


def main():
    failures = []
    with tempfile.TemporaryDirectory(prefix="kst-memory.") as work:
        if start(1 << 22, work)[0] != "started":
            print("FAIL the program does not start even with 4 GB of address space")
            return 1
        low, high = PAGE_KB, 1 << 22
        while high - low > PAGE_KB:
            middle = (low + high) // 2 // PAGE_KB * PAGE_KB
            if start(middle, work)[0] == "started":
                high = middle
            else:
                low = middle
        print(f"starts with {high} KB of address space")
        seen = {}
        shown = False
        limit = high - PAGE_KB
        while limit > 0:
            kind, result, created = start(limit, work)
            seen[kind] = seen.get(kind, 0) + 1
            if kind == "loader":
                break
            if kind == "started":
                limit -= PAGE_KB
                continue
            if kind != "no memory":
                failures.append(f"{limit} KB: {kind}, status {result.status}, stderr {result.stderr!r}")
            if not result.modes_kept:
                failures.append(f"{limit} KB: the terminal's modes were not restored")
            if created:
                failures.append(f"{limit} KB: created {created}")
            shown = shown or b"Not enough memory" in result.screen
            limit -= PAGE_KB
        print("outcomes below it: " + ", ".join(f"{k} {v}" for k, v in sorted(seen.items())))
        if not shown:
            failures.append('no limit showed the program\'s own "Not enough memory"')
    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
