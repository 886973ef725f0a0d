#!/usr/bin/env bash
# A build in a few lines: runs `cmake --build BUILD -j JOBS [ARGUMENT...]` and shows, of
# CMake's progress, a line at every ten per cent once something was compiled or linked (none
# when everything is up to date), and everything else it says (warnings, errors) as it is.
#
#   tests/run/build_brief.sh BUILD JOBS [ARGUMENT...]      (make test's, make package's)
set -uo pipefail
[ $# -ge 2 ] || { echo "usage: tests/run/build_brief.sh BUILD JOBS [ARGUMENT...]" >&2; exit 2; }
status=2 shown=0 worked=0
while IFS= read -r line; do
  if [[ $line =~ ^\[\ *([0-9]+)%\]\ (.*)$ ]]; then
    case ${BASH_REMATCH[2]} in
    'Built target '*) ;;
    *) worked=$((worked + 1)) ;;
    esac
    percent=${BASH_REMATCH[1]}
    if [ $worked -gt 0 ] && [ "$shown" != 100 ] && { [ "$percent" -ge $((shown + 10)) ] || [ "$percent" = 100 ]; }; then
      shown=$percent
      echo "built $percent% ($worked steps, $SECONDS s)"
    fi
    continue
  fi
  case $line in
  'build status '*) status=${line#build status }; continue ;;
  # CMake configuring again after a CMakeLists.txt changed or a folder gained a source: only its
  # warnings and errors matter.
  '-- GLOB mismatch!' | '-- Configuring done' | '-- Generating done' | '-- Build files have been written to: '*) continue ;;
  esac
  printf '%s\n' "$line"
done < <(cmake --build "$1" -j "$2" "${@:3}" 2>&1; echo "build status $?")
exit "$status"
