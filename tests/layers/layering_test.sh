#!/usr/bin/env bash
# The layering, compiled: each case includes one header with the include folders a layer's
# library builds with, and the include must compile exactly where the layer may see that header.
# The runtime sees only itself; the application (app/, calc/), the terminals' shared pure part
# (terminal/), the real terminal (platform/), the browser page's terminal (web/) and the
# converters' output (output/) see themselves and the runtime, never each other, except that
# both terminals see the shared part too; the PDF converter (pdf/) sees itself, output/ and the
# runtime; the exports (export/) see themselves, the printer's paper of pdf/, output/ and the
# runtime, and no layer but the program sees them.
# Usage: layering_test.sh COMPILER runtime=DIRS app=DIRS terminal=DIRS platform=DIRS web=DIRS
#        output=DIRS pdf=DIRS export=DIRS   (DIRS separated by ":")
set -uo pipefail
cxx=$1
shift
declare -A folders
for argument in "$@"; do folders[${argument%%=*}]=${argument#*=}; done

cases=(
  "runtime runtime/value.h compiles"
  "runtime app/modules.h fails"
  "runtime terminal/key_decoder.h fails"
  "runtime platform/terminfo_terminal.h fails"
  "runtime pdf/printer_paper.h fails"
  "app app/modules.h compiles"
  "app runtime/value.h compiles"
  "app terminal/key_decoder.h fails"
  "app platform/terminfo_terminal.h fails"
  "app pdf/printer_paper.h fails"
  "terminal terminal/key_decoder.h compiles"
  "terminal runtime/value.h compiles"
  "terminal app/modules.h fails"
  "terminal platform/terminfo_terminal.h fails"
  "terminal pdf/printer_paper.h fails"
  "platform platform/terminfo_terminal.h compiles"
  "platform terminal/key_decoder.h compiles"
  "platform runtime/value.h compiles"
  "platform app/modules.h fails"
  "platform pdf/printer_paper.h fails"
  "web web/xterm_painter.h compiles"
  "web terminal/key_decoder.h compiles"
  "web runtime/value.h compiles"
  "web app/modules.h fails"
  "web platform/terminfo_terminal.h fails"
  "web pdf/printer_paper.h fails"
  "runtime web/xterm_painter.h fails"
  "app web/xterm_painter.h fails"
  "terminal web/xterm_painter.h fails"
  "platform web/xterm_painter.h fails"
  "pdf pdf/printer_paper.h compiles"
  "pdf runtime/value.h compiles"
  "pdf app/modules.h fails"
  "pdf terminal/key_decoder.h fails"
  "pdf platform/terminfo_terminal.h fails"
  "pdf output/output_file.h compiles"
  "output output/output_file.h compiles"
  "output runtime/value.h compiles"
  "output pdf/printer_paper.h fails"
  "output app/modules.h fails"
  "output terminal/key_decoder.h fails"
  "runtime output/output_file.h fails"
  "app output/output_file.h fails"
  "platform output/output_file.h fails"
  "terminal output/output_file.h fails"
  "export export/report_reader.h compiles"
  "export pdf/printer_paper.h compiles"
  "export output/output_file.h compiles"
  "export runtime/value.h compiles"
  "export app/modules.h fails"
  "export terminal/key_decoder.h fails"
  "export platform/terminfo_terminal.h fails"
  "terminal export/report_reader.h fails"
  "runtime export/report_reader.h fails"
  "app export/report_reader.h fails"
  "platform export/report_reader.h fails"
  "output export/report_reader.h fails"
  "pdf export/report_reader.h fails"
  "pdf web/xterm_painter.h fails"
)

# A quoted include looks in the current folder first: compile from an empty one.
cd "$(mktemp -d)" || exit 1
trap 'rmdir "$PWD"' EXIT
failures=0
for entry in "${cases[@]}"; do
  read -r layer header expected <<<"$entry"
  flags=()
  IFS=: read -ra dirs <<<"${folders[$layer]}"
  for dir in "${dirs[@]}"; do flags+=("-I$dir"); done
  if printf '#include "%s"\n' "$header" | "$cxx" -std=c++20 -fsyntax-only "${flags[@]}" -x c++ - 2>/dev/null; then
    outcome=compiles
  else
    outcome=fails
  fi
  if [ "$outcome" != "$expected" ]; then
    echo "$layer including $header $outcome, expected: $expected" >&2
    failures=$((failures + 1))
  fi
done
exit $((failures > 0))
