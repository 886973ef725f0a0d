#!/usr/bin/env bash
# Peak memory and time of `kestora --pdf` on streams of every shape, measured, not asserted:
#
#   bench/pdf/pdf_figures.sh KESTORA [OTHER-KESTORA]
#
# Each stream is made in a scratch folder: a 20 MB line, a 12 MB printout of 20-line pages,
# 20,000 carriage-return overprints of one line, 32,768 and 100,000 one-line sheets, and a
# 5 MB stream of 3,600 pages, which is also converted by `enscript | ps2pdf` where both are
# installed (Debian: enscript, ghostscript), for its largest process. OTHER-KESTORA, say a build
# of an earlier commit, is measured beside it. Figures from GNU time (/usr/bin/time, Debian
# package time): wall seconds, peak resident kilobytes, exit status.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: bench/pdf/pdf_figures.sh KESTORA [OTHER-KESTORA]" >&2; exit 2; }
programs=("$(realpath "$1")")
[ $# -ge 2 ] && programs+=("$(realpath "$2")")
work=$(mktemp -d "${TMPDIR:-/tmp}/kestora-pdf-figures.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
export PAPERSIZE=letter

python3 - <<'MAKE'
import random
random.seed(7)
open("line-20MB", "wb").write(b"X" * 20 * 1024 * 1024)
page = lambda p: b"".join(b"%4d  %02d/%04d  %12.2f %12.2f %12.2f %14.2f\r\n" % (
    l, l % 12 + 1, 1989 + p, random.random() * 1000, random.random() * 1000, random.random() * 99,
    random.random() * 1e5) for l in range(19)) + b"\f"
out, p = bytearray(), 0
while len(out) < 12_000_000:
    out += page(p)
    p += 1
open("printout-12MB", "wb").write(out)
open("overprints-20000", "wb").write(b"The quick brown fox jumps over the lazy dog 0123456789 abcdefghijklmnopqrstuv\r" * 20000)
open("sheets-32768", "wb").write(b"A\r\f" * 32768)
open("sheets-100000", "wb").write(b"A\r\f" * 100000)
letters = b"abcdefghijklmnopqrstuvwxyz0123456789 .,"
open("pages-3600-5MB", "wb").write(b"".join(
    b"".join(b"%4d %4d  " % (p, l) + bytes(random.choice(letters) for _ in range(60)) + b"\r\n" for l in range(20)) + b"\f"
    for p in range(3600)))
MAKE

# The figures, after the program's own standard error and time's word of a signal, if any.
measure() {
  /usr/bin/time -f "%e s, %M KB, status %x" "$@" 2>&1 >/dev/null | grep -v '^kestora: ' | paste -sd ';' -
}
for stream in line-20MB printout-12MB overprints-20000 sheets-32768 sheets-100000 pages-3600-5MB; do
  echo "$stream ($(stat -c %s "$stream") bytes)"
  for program in "${programs[@]}"; do
    printf '  %-40s %s\n' "$program" "$(measure "$program" --pdf "$stream" out.pdf)"
  done
done
if command -v enscript >/dev/null && command -v ps2pdf >/dev/null; then
  echo "pages-3600-5MB through enscript | ps2pdf"
  printf '  %-40s %s\n' enscript "$(measure enscript -q -B -p ens.ps pages-3600-5MB)"
  printf '  %-40s %s\n' ps2pdf "$(measure ps2pdf ens.ps ens.pdf)"
fi
