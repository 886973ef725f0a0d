#!/usr/bin/env bash
# The test suite in a few lines: runs ctest in a build folder and tells, instead of a line for
# every test, how far it is (a line at each tenth of the tests and every 15 s), each test that failed with the
# file its output was kept in, each one skipped with the reason it gave, the time of each ring
# (ctest label) in one line, and at the end the line "N passed, M failed, K skipped".
#
#   tests/run/ctest_brief.sh BUILD JOBS [CTEST-ARGUMENT...]
#
# The status is ctest's. The output of each failed or skipped test is kept in
# BUILD/Testing/logs/NAME.log (a / of the name as _), from ctest's own LastTest.log.
set -uo pipefail
[ $# -ge 2 ] || { echo "usage: tests/run/ctest_brief.sh BUILD JOBS [CTEST-ARGUMENT...]" >&2; exit 2; }
build=$1
jobs=$2
shift 2
logs=Testing/logs
width=100

cd "$build" || exit 2
rm -rf "$logs"
mkdir -p "$logs"
log_of() { printf '%s/%s.log' "$logs" "${1//\//_}"; }
short() { if [ ${#1} -gt $width ]; then printf '%s…\n' "${1:0:$((width - 1))}"; else printf '%s\n' "$1"; fi; }

status=2 said=0 passed=0 failed=0 skipped=0 done=0 total=0 tenth=0
failures=() skips=() rings=()
block=
while IFS= read -r line; do
  # A finished test: "  12/574 Test  #34: Name ......   Passed    0.01 sec" (the name may
  # hold blanks; the dots begin after its last character).
  if [[ $line =~ ^\ *([0-9]+)/([0-9]+)\ Test\ +#[0-9]+:\ (.+)\ \.+(.*)$ ]]; then
    done=${BASH_REMATCH[1]} total=${BASH_REMATCH[2]} name=${BASH_REMATCH[3]} rest=${BASH_REMATCH[4]}
    if [[ $rest =~ \ Passed\ +[0-9.]+\ sec$ ]]; then
      passed=$((passed + 1))
    elif [[ $rest == *'***Skipped'* || $rest == *'Not Run (Disabled)'* ]]; then
      skipped=$((skipped + 1)) skips+=("$name")
    else
      failed=$((failed + 1)) failures+=("$name")
      # "......***Failed    0.03 sec", "***Timeout 120.01 sec", "Subprocess aborted***Exception: ..."
      why=$(sed -e 's/ *[0-9.]* sec$//' -e 's/^[. ]*//' -e 's/\*\*\*/ /g' -e 's/^ //' <<<"$rest")
      short "FAIL  $name: ${why:-failed}"
      echo "      log: $build/$(log_of "$name")"
    fi
    # At each tenth of the tests, and while the slow ones (the real terminal's, one at a
    # time) finish, at least every 15 seconds.
    if [ "$done" != "$total" ] && { [ $((done * 10 / total)) -gt $tenth ] || [ $SECONDS -ge $((said + 15)) ]; }; then
      tenth=$((done * 10 / total)) said=$SECONDS
      echo "tested $done of $total ($SECONDS s)${failures:+, ${#failures[@]} failed}"
    fi
    continue
  fi
  [[ $line =~ ^\ *Start\ +[0-9]+:\  ]] && continue
  case $line in
  'ctest status '*) status=${line#ctest status }; continue ;;
  '' | 'Test project '*) continue ;;
  *'% tests passed, '* | 'Total Test time'*) echo "$line"; block= ; continue ;;
  'Label Time Summary:') block=rings; continue ;;
  'The following tests '*) block=list; continue ;;
  'Errors while running CTest' | 'Output from these tests are in: '* | 'Use "--rerun-failed'*) continue ;;
  esac
  if [ "$block" = rings ] && [[ $line =~ ^([^ ]+)\ +=\ +([0-9.]+)\ sec\*proc\ \(([0-9]+)\ tests?\) ]]; then
    rings+=("${BASH_REMATCH[1]} ${BASH_REMATCH[3]} in ${BASH_REMATCH[2]%.*} s")
    continue
  fi
  [ "$block" = list ] && [[ $line == $'\t'* || $line == ' '* ]] && continue
  short "$line"
# ctest holds its output back in blocks when it goes to a pipe; line by line, the progress is
# told as it happens.
done < <(stdbuf -oL ctest -j "$jobs" "$@" 2>&1; echo "ctest status $?")

# The output of each failed or skipped test, from ctest's log of this run.
if [ $((failed + skipped)) -gt 0 ] && [ -f Testing/Temporary/LastTest.log ]; then
  wanted=$(printf '%s\n' "${failures[@]}" "${skips[@]}")
  awk -v logs="$logs" -v wanted="$wanted" '
    BEGIN { n = split(wanted, names, "\n"); for (i = 1; i <= n; i++) if (names[i] != "") want[names[i]] = 1 }
    /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name); file = ""
      if (name in want) { file = name; gsub(/\//, "_", file); file = logs "/" file ".log"; printf "" > file } }
    file != "" { print > file }
    /^"[^"]*" time elapsed: / { if (file != "") close(file); file = "" }
  ' Testing/Temporary/LastTest.log
fi
for name in "${skips[@]}"; do
  reason=
  if [ -f "$(log_of "$name")" ]; then
    # GoogleTest gives the reason on the line after "FILE:LINE: Skipped"; a script, as its last line.
    reason=$(sed -n '/^<end of output>$/q; /: Skipped$/{n;p;q}' "$(log_of "$name")")
    [ -n "$reason" ] || reason=$(sed -n '/^Output:$/,/^<end of output>$/p' "$(log_of "$name")" |
      grep -v -e '^Output:$' -e '^-*$' -e '^<end of output>$' | tail -n 1)
  fi
  line="skip  $name: ${reason:-no reason given}"
  if [ ${#line} -le $width ]; then echo "$line"; else echo "skip  $name" && short "      ${reason:-no reason given}"; fi
done
if [ ${#rings[@]} -gt 0 ]; then short "rings: $(printf '%s, ' "${rings[@]}" | sed 's/, $//')"; fi
echo "$passed passed, $failed failed, $skipped skipped"
exit "$status"
