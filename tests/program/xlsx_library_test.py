# libxlsxwriter is the workbook's alone: the program starts without it or the libraries it needs
# (minizip, libcrypto) mapped, and --xlsx maps it by its soname only to write a workbook. When
# what the loader finds under that name is no libxlsxwriter (an empty file, another library), the
# other commands run as ever and --xlsx says why in one line, with status 1, and leaves neither
# OUT nor a temporary file behind.
#
#   python3 xlsx_library_test.py PATH-OF-KESTORA BUILD-FOLDER
import os
import shutil
import subprocess
import sys
import tempfile

KESTORA = os.path.abspath(sys.argv[1])
PRINTOUTS = os.path.join(os.path.abspath(sys.argv[2]), "export_printouts")
SONAME = "libxlsxwriter.so.4"
WORKBOOK_ONLY = ("libxlsxwriter", "libminizip", "libcrypto")
SAYS = b"kestora: cannot make the workbook: "


def run(arguments, work, env=None):
    return subprocess.run([KESTORA, *arguments], cwd=work, capture_output=True, timeout=60,
                          env={**os.environ, "TMPDIR": os.path.join(work, "tmp"), **(env or {})})


def mapped_at_start(work):
    """The libraries the loader maps before the program runs, as ldd asks it: a line each,
    "NAME => PATH (ADDRESS)"."""
    traced = run([], work, {"LD_TRACE_LOADED_OBJECTS": "1"})
    return [line.strip() for line in traced.stdout.decode().splitlines() if line.strip()]


def stand_in(kind, folder, mapped):
    """A folder whose SONAME is no libxlsxwriter, for LD_LIBRARY_PATH, or None for the system's."""
    if kind == "the system's":
        return None
    path = os.path.join(folder, SONAME)
    if kind == "an empty file":
        open(path, "wb").close()
    else:  # another library: the C maths library, which has none of the workbook's functions
        shutil.copy(next(line.split("=>")[1].split()[0] for line in mapped if "libm.so" in line), path)
    return folder


# what the loader finds under the soname, then whether --xlsx writes the workbook
CASES = [
    ("the system's", True),
    ("an empty file", False),
    ("another library", False),
]


def main():
    failures = []
    with tempfile.TemporaryDirectory(prefix="kst-xlsx-library.") as work:
        os.mkdir(os.path.join(work, "tmp"))
        subprocess.run([PRINTOUTS, work], check=True)
        mapped = mapped_at_start(work)
        for line in mapped:
            if line.startswith(WORKBOOK_ONLY):
                failures.append(f"{line.split()[0]} is mapped at every start")
        for kind, writes in CASES:
            folder = os.path.join(work, kind.replace(" ", "-"))
            os.mkdir(folder)
            library = stand_in(kind, folder, mapped)
            env = {"LD_LIBRARY_PATH": library} if library else {}
            out = os.path.join(work, "book.xlsx")
            result = run(["--xlsx", "three.prn", out], work, env)
            if writes:
                if result.returncode != 0 or result.stderr or not open(out, "rb").read(2) == b"PK":
                    failures.append(f"{kind}: status {result.returncode}, {result.stderr!r}, no workbook")
            else:
                lines = result.stderr.splitlines()
                if result.returncode != 1 or len(lines) != 1 or not lines[0].startswith(SAYS) or \
                        SONAME.encode() not in lines[0]:
                    failures.append(f"{kind}: status {result.returncode}, stderr {result.stderr!r}")
                if os.path.exists(out):
                    failures.append(f"{kind}: {out} was written")
                # The rest of the program does not need the library.
                version = run(["--version"], work, env)
                if version.returncode != 0 or not version.stdout.startswith(b"kestora "):
                    failures.append(f"{kind}: --version: {version.returncode} {version.stderr!r}")
                pdf = run(["--pdf", "three.prn", os.path.join(work, "three.pdf")], work, env)
                if pdf.returncode != 0:
                    failures.append(f"{kind}: --pdf: {pdf.returncode} {pdf.stderr!r}")
            if os.path.exists(out):
                os.remove(out)
            left = os.listdir(os.path.join(work, "tmp"))
            if left:
                failures.append(f"{kind}: left in TMPDIR: {left}")
    for failure in failures:
        print("FAIL", failure)
    if failures:
        sys.exit(1)
    print("xlsx library: all checks passed")


if __name__ == "__main__":
    main()
