#!/usr/bin/env bash
# Runs the benchmark program and prints its figures as one table.
# Usage: bench/report.sh [build folder]   (default: build, made by `make build`)
set -euo pipefail
build=${1:-build}
"$build/kestora_bench" --benchmark_format=json --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>/dev/null |
python3 -c '
import json, sys
report = json.load(sys.stdin)
rows = [b for b in report["benchmarks"] if b.get("aggregate_name") == "mean"]
skip = {"name", "run_name", "run_type", "repetitions", "repetition_index", "threads", "iterations", "real_time",
        "cpu_time", "time_unit", "family_index", "per_family_instance_index", "aggregate_name", "aggregate_unit"}
print("| benchmark | time (mean of 3) | figures |")
print("|---|---|---|")
for b in rows:
    figures = ", ".join(f"{k} {v:.4g}" for k, v in b.items() if k not in skip and isinstance(v, (int, float)))
    print("| %s | %.4g %s | %s |" % (b["run_name"], b["real_time"], b["time_unit"], figures))
# The core against its peer, measured side by side in one benchmark.
peer = next((b for b in rows if b["run_name"].startswith("BM_CoreAgainstPythonPeer")), None)
if peer:
    print()
    print("| measure | KESTORA | peer | ratio |")
    print("|---|---|---|---|")
    for measure, unit in (("time per payment, 720-payment schedule, screen only", "payment"),
                          ("time per month, 99-year projection, screen only", "month"),
                          ("time per payment, 720-payment schedule, printed, no printer writes", "printed_payment"),
                          ("time per month, 99-year projection, printed, no printer writes", "printed_month")):
        print("| %s | %.3g us | Python loop %.3g us | %.3g |" % (measure, peer["kestora_us_per_" + unit],
              peer["python_us_per_" + unit], peer[unit + "_ratio"]))
'
# The real terminal's figures (first paint, bytes, allocations, memory) against their peers, in a
# pseudo-terminal; KESTORA_BEFORE=FOLDER adds an older build's figures from the same run.
dir=$(dirname "$0")
python3 "$dir/terminal/terminal_figures.py" --build "$build" ${KESTORA_BEFORE:+--before "$KESTORA_BEFORE"}
