# make test's output in a few lines (tests/run/build_brief.sh, tests/run/ctest_brief.sh), with
# stand-ins for cmake and ctest that print what the real ones print: a build that is up to date
# says nothing, one that compiles says how far it is at every ten per cent and passes warnings
# on; a test run shows its progress in a line at each tenth, each failure with its reason and
# the file that holds its output, each skip with the reason it gave, and ends with the line
# "N passed, M failed, K skipped"; no line is longer than 100 characters.
#
#   bash brief_output_test.sh
set -u
SOURCE=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
S=$(mktemp -d /tmp/kst-brief.XXXXXX)
trap 'rm -rf "$S"' EXIT
failed=0
fail() { echo "FAIL $*"; failed=1; }
mkdir -p "$S/tools" "$S/build/Testing/Temporary"

# cmake --build: the lines of $S/cmake.out, then the status in $S/cmake.status.
printf '#!/bin/sh\ncat "%s/cmake.out"; exit $(cat "%s/cmake.status")\n' "$S" "$S" >"$S/tools/cmake"
# ctest: the lines of $S/ctest.out and the log $S/ctest.log as its LastTest.log, status 8 when
# a test failed.
cat >"$S/tools/ctest" <<STANDIN
#!/bin/sh
cp "$S/ctest.log" Testing/Temporary/LastTest.log
cat "$S/ctest.out"
grep -q '\*\*\*Failed' "$S/ctest.out" && exit 8
exit 0
STANDIN
chmod +x "$S/tools/cmake" "$S/tools/ctest"
brief() { env PATH="$S/tools:$PATH" bash "$SOURCE/tests/run/$1" "$S/build" 4 >"$S/said" 2>&1; }
long_lines() { awk 'length > 100' "$S/said"; }

# The build: up to date, then compiling with a warning, then failing.
for n in $(seq 1 40); do echo "[$((n * 100 / 40))%] Built target t$n"; done >"$S/cmake.out"
echo 0 >"$S/cmake.status"
brief build_brief.sh || fail "an up-to-date build failed"
[ ! -s "$S/said" ] || fail "an up-to-date build said: $(head -3 "$S/said")"
for n in $(seq 1 40); do
    echo "[$((n * 100 / 40))%] Building CXX object CMakeFiles/t.dir/f$n.cpp.o"
    [ "$n" = 20 ] && echo "f20.cpp:3:5: warning: unused variable 'x' [-Wunused-variable]"
done >"$S/cmake.out"
brief build_brief.sh || fail "a build that compiles failed"
grep -q "^f20.cpp:3:5: warning: unused variable 'x'" "$S/said" || fail "the build's warning was not shown"
progress=$(grep -c '^built [0-9]*% (' "$S/said")
[ "$progress" -ge 9 ] && [ "$progress" -le 11 ] || fail "the build said $progress lines of progress"
[ "$(grep -vc -e '^built ' -e 'warning' "$S/said")" = 0 ] || fail "the build said more: $(cat "$S/said")"
echo 2 >"$S/cmake.status"
brief build_brief.sh
[ $? = 2 ] || fail "a failed build's status was not kept"

# The tests: 40, of which one fails, one is skipped by GoogleTest and one by its script.
{
    echo "Test project $S/build"
    for n in $(seq 1 40); do
        case $n in
        7) name=Suite.Fails result='***Failed    0.02 sec' ;;
        9) name='Cases/Suite.Skips/a blank case' result='***Skipped   0.01 sec' ;;
        30) name=script.skips result='***Skipped   0.30 sec' ;;
        *) name=Suite.Passes$n result='  Passed    0.01 sec' ;;
        esac
        echo "      Start $n: $name"
        printf '%2d/40 Test #%d: %s ...........................................%s\n' "$n" "$n" "$name" "$result"
    done
    printf '\n95%% tests passed, 1 tests failed out of 40\n\nLabel Time Summary:\n'
    printf 'program    =   1.50 sec*proc (10 tests)\nunit       =   0.40 sec*proc (30 tests)\n\n'
    printf 'Total Test time (real) =   2.01 sec\n\nThe following tests did not run:\n'
    printf '\t  9 - Cases/Suite.Skips/a blank case (Skipped)\n\t 30 - script.skips (Skipped)\n\nThe following tests FAILED:\n'
    printf '\t  7 - Suite.Fails (Failed)\nErrors while running CTest\n'
} >"$S/ctest.out"
entry() { # NAME OUTPUT-LINES...
    local name=$1
    shift
    printf '%s\n' "1/40 Testing: $name" "1/40 Test: $name" 'Command: "x"' "Directory: $S/build" \
        "\"$name\" start time: Jan 01 00:00 UTC" Output: ------------ "$@" '<end of output>' \
        'Test time =   0.01 sec' ------------ 'Test Passed.' "\"$name\" end time: Jan 01 00:00 UTC" \
        "\"$name\" time elapsed: 00:00:00" ------------ ''
}
{
    echo "Start testing: Jan 01 00:00 UTC"
    entry Suite.Passes1 '[       OK ] Suite.Passes1 (0 ms)'
    entry Suite.Fails 'suite_test.cpp:12: Failure' 'Expected equality of these values:' '[  FAILED  ] Suite.Fails (0 ms)'
    entry 'Cases/Suite.Skips/a blank case' '[ RUN      ] Cases/Suite.Skips/a blank case' 'suite_test.cpp:20: Skipped' \
        'making a device node needs root' '[  SKIPPED ] Cases/Suite.Skips/a blank case (0 ms)'
    entry script.skips 'checking the emulator' 'skipped: pyte is not installed'
} >"$S/ctest.log"
brief ctest_brief.sh
[ $? = 8 ] || fail "ctest's status was not kept"
[ "$(tail -n 1 "$S/said")" = "37 passed, 1 failed, 2 skipped" ] || fail "the last line is '$(tail -n 1 "$S/said")'"
sed "s|$S|S|g" "$S/said" | grep -v -e '^tested [0-9]* of 40 ([0-9]* s)' >"$S/rest"
cat >"$S/expected" <<'EXPECTED'
FAIL  Suite.Fails: Failed
      log: S/build/Testing/logs/Suite.Fails.log
95% tests passed, 1 tests failed out of 40
Total Test time (real) =   2.01 sec
skip  Cases/Suite.Skips/a blank case: making a device node needs root
skip  script.skips: skipped: pyte is not installed
rings: program 10 in 1 s, unit 30 in 0 s
37 passed, 1 failed, 2 skipped
EXPECTED
diff "$S/expected" "$S/rest" >"$S/diff" || fail "the test run said otherwise: $(cat "$S/diff")"
progress=$(grep -c '^tested [0-9]* of 40 ([0-9]* s)' "$S/said")
[ "$progress" -ge 8 ] && [ "$progress" -le 10 ] || fail "the test run said $progress lines of progress"
grep -q '^Expected equality of these values:$' "$S/build/Testing/logs/Suite.Fails.log" ||
    fail "the failure's log does not hold its output"
[ -f "$S/build/Testing/logs/Cases_Suite.Skips_a blank case.log" ] || fail "no log of the skipped case"
[ -z "$(long_lines)" ] || fail "lines over 100 characters: $(long_lines)"

[ $failed = 0 ] && echo "ok   make test's brief output"
exit $failed
