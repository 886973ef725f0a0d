#!/usr/bin/env bash
# How much of a fuzz target's own sources a corpus reaches: builds the target with clang's
# source coverage (in build-fuzz-cov), replays every input of the corpus once and prints
# llvm-cov's report for the sources the target is there to exercise.
#
#   fuzz/coverage.sh TARGET CORPUS-FOLDER      e.g. fuzz/coverage.sh program_fuzz /tmp/work/corpus
#
# Settings from the environment: FUZZ_COVERAGE_BUILD (build-fuzz-cov), FUZZ_CXX (clang++-14,
# else clang++), JOBS (4), KESTORA_FUZZ_POLLS (20000, as fuzz/run.sh runs the program target).
set -euo pipefail
cd "$(dirname "$0")/.."

[ $# -eq 2 ] || { echo "usage: fuzz/coverage.sh TARGET CORPUS-FOLDER" >&2; exit 2; }
target=$1
corpus=$(cd "$2" && pwd)
[ -f "fuzz/$target.cpp" ] || { echo "fuzz/coverage.sh: no fuzz/$target.cpp" >&2; exit 2; }

# The sources each target exists to exercise.
case ${target%_fuzz} in
  program) sources=(runtime/*.cpp app/*.cpp calc/*.cpp) ;;
  key_decoder) sources=(terminal/key_decoder.cpp) ;;
  templates) sources=(runtime/plain_form.cpp runtime/templates.cpp runtime/template_shapes.cpp) ;;
  templated_number) sources=(runtime/templates.cpp runtime/template_shapes.cpp) ;;
  *) sources=() ;;
esac

cxx=${FUZZ_CXX:-$(command -v clang++-14 || command -v clang++ || true)}
[ -n "$cxx" ] || { echo "fuzz/coverage.sh: no clang++ found (install clang-14 and libclang-rt-14-dev)" >&2; exit 2; }
version=$("$cxx" --version | grep -oE 'version [0-9]+' | grep -oE '[0-9]+' | head -1)
profdata=$(command -v "llvm-profdata-$version" || command -v llvm-profdata)
cov=$(command -v "llvm-cov-$version" || command -v llvm-cov)

build=${FUZZ_COVERAGE_BUILD:-build-fuzz-cov}
cmake -S . -B "$build" -DKESTORA_FUZZ=ON -DKESTORA_BENCH=OFF -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping" \
  -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" >/dev/null
cmake --build "$build" -j "${JOBS:-4}" --target "$target" >/dev/null
binary=$(pwd)/$build/$target

work=$(mktemp -d "${TMPDIR:-/tmp}/kestora-coverage.XXXXXX")
trap 'rm -rf "$work"' EXIT
inputs=$(find "$corpus" -type f | wc -l)
(cd "$work" && KESTORA_FUZZ_POLLS=${KESTORA_FUZZ_POLLS:-20000} LLVM_PROFILE_FILE="$work/%p.profraw" \
   "$binary" -runs=0 -rss_limit_mb=2048 "$corpus" >"$work/replay.log" 2>&1) || {
  echo "fuzz/coverage.sh: the replay of $corpus failed:" >&2
  tail -30 "$work/replay.log" >&2
  exit 1
}
"$profdata" merge -sparse "$work"/*.profraw -o "$work/merged.profdata"
echo "fuzz/coverage.sh: $target, $inputs inputs from $corpus"
"$cov" report "$binary" -instr-profile="$work/merged.profdata" "${sources[@]}"
