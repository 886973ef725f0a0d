#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz and runs one of them for a while on its seed corpus:
#
#   fuzz/run.sh TARGET SECONDS     e.g. fuzz/run.sh program_fuzz 600
#   fuzz/run.sh --build-only
#
# The seeds of fuzz/corpus/NAME (TARGET without "_fuzz") are copied into a scratch folder, so
# that the corpus the run grows never floods the repository; the run works in that folder, so a
# crashing input lands there as crash-*, leak-* or timeout-* and the folder is kept. Without a
# finding the folder is removed, unless FUZZ_WORK names a folder to keep (and to reuse on the
# next run, corpus included). Exit status: 0 without a finding.
#
# Settings from the environment: FUZZ_BUILD (build-fuzz), FUZZ_CXX (clang++-14, else clang++),
# FUZZ_WORK (a folder of your own), FUZZ_FORK (run that many fuzzing processes side by side),
# FUZZ_ARGS (more libFuzzer flags), KESTORA_FUZZ_POLLS (the program target's bound on keyboard
# polls per run; 20000 here, ten times the executions of the target's own default of 200000,
# which a crashing input is replayed with: a run that fails within the lower bound fails the
# same way within the higher one).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

usage() { echo "usage: fuzz/run.sh TARGET SECONDS | --build-only" >&2; exit 2; }
[ $# -ge 1 ] || usage

build=${FUZZ_BUILD:-build-fuzz}
cxx=${FUZZ_CXX:-$(command -v clang++-14 || command -v clang++ || true)}
[ -n "$cxx" ] || { echo "fuzz/run.sh: no clang++ found (install clang-14 and libclang-rt-14-dev)" >&2; exit 2; }

targets=()
for source in fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done

configure() {
  cmake -S . -B "$build" -DKESTORA_FUZZ=ON -DKESTORA_BENCH=OFF -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
}

if [ "$1" = "--build-only" ]; then
  configure
  cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"
  exit 0
fi

[ $# -eq 2 ] || usage
target=$1
seconds=$2
[[ "$seconds" =~ ^[0-9]+$ ]] || usage
[ -f "fuzz/$target.cpp" ] || { echo "fuzz/run.sh: no fuzz/$target.cpp (targets: ${targets[*]})" >&2; exit 2; }
name=${target%_fuzz}

configure
cmake --build "$build" -j "$(nproc)" --target "$target"
binary=$root/$build/$target

if [ -n "${FUZZ_WORK:-}" ]; then
  work=$FUZZ_WORK
  mkdir -p "$work"
  keep=1
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/kestora-fuzz-$name.XXXXXX")
  keep=0
fi
work=$(cd "$work" && pwd)
mkdir -p "$work/corpus"
seeds=$(find "fuzz/corpus/$name" -type f 2>/dev/null | wc -l)
[ "$seeds" -eq 0 ] || cp -n fuzz/corpus/"$name"/* "$work/corpus/"

case $name in
  program) max_len=2048 ;;
  # Room for many short sheets, a sheet that runs over its 66 lines, lines past column 80 and
  # a title of 248 bytes; the time of a run grows with its pages, so longer inputs only slow
  # the target down (16 KB gave 400 runs a second, this more than 5,000).
  pdf) max_len=512 ;;
  # Room for a report's sheets, or several reports.
  report_reader) max_len=16384 ;;
  *) max_len=512 ;;
esac
args=(-max_total_time="$seconds" -print_final_stats=1 -timeout=30 -rss_limit_mb=2048
      -max_len="$max_len" -artifact_prefix="$work/")
[ -f "fuzz/$name.dict" ] && args+=(-dict="$root/fuzz/$name.dict")
[ -n "${FUZZ_FORK:-}" ] && args+=(-fork="$FUZZ_FORK" -ignore_crashes=0)
# shellcheck disable=SC2206
[ -n "${FUZZ_ARGS:-}" ] && args+=($FUZZ_ARGS)

export KESTORA_FUZZ_POLLS=${KESTORA_FUZZ_POLLS:-20000}
log=$work/$target.log
echo "fuzz/run.sh: $target for $seconds s, $seeds seeds, in $work"
status=0
(cd "$work" && UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ASAN_OPTIONS=detect_leaks=1 \
   "$binary" "${args[@]}" "$work/corpus" >"$log" 2>&1) || status=$?

# The figures: executions, then the last status line (coverage, features, corpus).
executions=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1 || true)
if [ -z "$executions" ]; then
  executions=$(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#' || true)
fi
last=$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -1 || true)
coverage=$(grep -oE 'cov: [0-9]+' <<<"$last" | grep -oE '[0-9]+' || true)
features=$(grep -oE 'ft: [0-9]+' <<<"$last" | grep -oE '[0-9]+' || true)
corpus=$(find "$work/corpus" -type f | wc -l)
echo "fuzz/run.sh: $target: executions ${executions:-?}, coverage ${coverage:-?} edges," \
     "features ${features:-?}, corpus $corpus inputs ($seeds seeds)"

artifacts=$(find "$work" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
if [ "$status" -ne 0 ] || [ "$artifacts" -gt 0 ]; then
  echo "fuzz/run.sh: $target found a problem (status $status); the report:" >&2
  grep -E -A40 'ERROR: |runtime error|program_fuzz: |templates_fuzz: |pdf_fuzz: |report_reader_fuzz: |deadly signal|Test unit written' "$log" | head -80 >&2 || true
  echo "fuzz/run.sh: log and inputs kept in $work" >&2
  exit 1
fi
[ "$keep" -eq 1 ] || rm -rf "$work"
exit 0
