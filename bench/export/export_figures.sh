#!/usr/bin/env bash
# Peak memory and time of `kestora --csv` and `kestora --xlsx` on a printout of whole runs,
# measured, not asserted:
#
#   bench/export/export_figures.sh BUILD
#
# BUILD is a test build (make build): its kestora, and its export_printouts for the runs. The
# printout is the program's own: a loan payment, a 30-year monthly schedule, a bi-monthly
# schedule and a 10-year savings projection, appended over and over as a printer file holds
# every run, to 3, 6 and 12 MB (the 12 MB some 9,000 sheets), so that the time per megabyte
# shows whether it stays linear. The peer is `pdftotext -layout` (poppler-utils) on the PDF
# that `kestora --pdf` makes of the same printout: the way to the figures before the exports.
# Last, one schedule of 8,335 sheets (11 MB, a sheet a year from the year 1000): one report's
# table and sheet of any length.
# Figures from GNU time (/usr/bin/time, Debian package time): wall seconds, peak resident
# kilobytes, exit status.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: bench/export/export_figures.sh BUILD" >&2; exit 2; }
build=$(realpath "$1")
kestora=$build/kestora
work=$(mktemp -d "${TMPDIR:-/tmp}/kestora-export-figures.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
export PAPERSIZE=letter

mkdir runs
"$build/export_printouts" runs
"$build/export_printouts" runs long
python3 - <<'MAKE'
runs = b"".join(open("runs/" + name, "rb").read() for name in ("loan.prn", "schedule.prn", "bimonthly.prn", "savings.prn"))
for megabytes in (3, 6, 12):
    out = bytearray()
    while len(out) < megabytes * 1_000_000:
        out += runs
    open(f"printout-{megabytes}MB", "wb").write(out)
MAKE

measure() {
  /usr/bin/time -f "%e s, %M KB, status %x" "$@" 2>&1 >/dev/null | grep -v '^kestora: ' | paste -sd ';' -
}
for stream in printout-3MB printout-6MB printout-12MB runs/long.prn; do
  echo "$stream ($(stat -c %s "$stream") bytes, $(tr -cd '\f' <"$stream" | wc -c) sheets)"
  printf '  %-28s %s\n' "kestora --csv" "$(measure "$kestora" --csv "$stream" tables.csv)"
  printf '  %-28s %s tables, %s bytes\n' "" "$(ls tables*.csv | wc -l)" "$(cat tables*.csv | wc -c)"
  printf '  %-28s %s\n' "kestora --xlsx" "$(measure "$kestora" --xlsx "$stream" book.xlsx)"
  printf '  %-28s %s\n' "kestora --pdf" "$(measure "$kestora" --pdf "$stream" pages.pdf)"
  if command -v pdftotext >/dev/null; then
    printf '  %-28s %s\n' "pdftotext -layout (peer)" "$(measure pdftotext -layout pages.pdf pages.txt)"
  fi
  rm -f tables*.csv
done
