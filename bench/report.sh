#!/usr/bin/env bash
# Runs the benchmark program and prints its figures as one table.
# Usage: bench/report.sh [build folder]   (default: build, made by `make build`)
set -euo pipefail
build=${1:-build}
# KESTORA_BEFORE=FOLDER also runs an older build's core benchmark against its own Python peer,
# right after this build's, and shows both sides' figures.
core=$(mktemp) before=$(mktemp)
trap 'rm -f "$core" "$before"' EXIT
"$build/kestora_bench" --benchmark_format=json --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>/dev/null >"$core"
echo '{"benchmarks": []}' >"$before"
if [ -n "${KESTORA_BEFORE:-}" ]; then
  "$KESTORA_BEFORE/kestora_bench" --benchmark_filter=BM_CoreAgainstPythonPeer --benchmark_format=json \
    --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>/dev/null >"$before"
fi
python3 - "$core" "$before" <<'PY'
import json, sys
report = json.load(open(sys.argv[1]))
rows = [b for b in report["benchmarks"] if b.get("aggregate_name") == "mean"]
skip = {"name", "run_name", "run_type", "repetitions", "repetition_index", "threads", "iterations", "real_time",
        "cpu_time", "time_unit", "family_index", "per_family_instance_index", "aggregate_name", "aggregate_unit"}
print("| benchmark | time (mean of 3) | figures |")
print("|---|---|---|")
for b in rows:
    figures = ", ".join(f"{k} {v:.4g}" for k, v in b.items() if k not in skip and isinstance(v, (int, float)))
    print("| %s | %.4g %s | %s |" % (b["run_name"], b["real_time"], b["time_unit"], figures))

def peer_of(benchmarks):
    means = [b for b in benchmarks if b.get("aggregate_name") == "mean"]
    return next((b for b in means if b["run_name"].startswith("BM_CoreAgainstPythonPeer")), None)

# The core against its peer, measured side by side in one benchmark.
peer = peer_of(report["benchmarks"])
older = peer_of(json.load(open(sys.argv[2]))["benchmarks"])
measures = (("time per payment, 720-payment schedule, screen only", "payment"),
            ("time per month, 99-year projection, screen only", "month"),
            ("time per payment, 720-payment schedule, printed, no printer writes", "printed_payment"),
            ("time per month, 99-year projection, printed, no printer writes", "printed_month"))
if peer:
    print()
    if older:
        print("| measure | KESTORA before | peer | ratio before | KESTORA | peer | ratio |")
        print("|---|---|---|---|---|---|---|")
    else:
        print("| measure | KESTORA | peer | ratio |")
        print("|---|---|---|---|")
    for measure, unit in measures:
        if unit + "_ratio" not in peer:
            continue
        now = "%.3g us | Python loop %.3g us | %.3g" % (peer["kestora_us_per_" + unit], peer["python_us_per_" + unit],
                                                      peer[unit + "_ratio"])
        if older and unit + "_ratio" in older:
            then = "%.3g us | Python loop %.3g us | %.3g" % (older["kestora_us_per_" + unit],
                                                           older["python_us_per_" + unit], older[unit + "_ratio"])
            print("| %s | %s | %s |" % (measure, then, now))
        elif older:
            print("| %s | - | - | - | %s |" % (measure, now))
        else:
            print("| %s | %s |" % (measure, now))
PY
# The real terminal's figures (first paint, bytes, allocations, memory) against their peers, in a
# pseudo-terminal; KESTORA_BEFORE=FOLDER adds an older build's figures from the same run.
dir=$(dirname "$0")
python3 "$dir/terminal/terminal_figures.py" --build "$build" ${KESTORA_BEFORE:+--before "$KESTORA_BEFORE"}
