#!/usr/bin/env bash
# Times whole runs of the program, as cron starts it: process start, fonts, drawing, PNG files.
#   scripts/bench.sh [build-dir] [runs]
set -euo pipefail
build=${1:-build}
runs=${2:-100}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/$build/wendalore" "$work/"
cp "$root/src/resources/Wendalore.ini" "$work/"
cp "$root/bench/run_layout.xml" "$work/layout.xml"
python3 - "$work" "$runs" <<'PY'
import statistics, subprocess, sys, time
work, runs = sys.argv[1], int(sys.argv[2])

def timed(cmd):
    samples = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(cmd, cwd=work, check=True)
        samples.append((time.perf_counter() - start) * 1000)
    return samples

baseline = timed(["/bin/true"])
run = timed([work + "/wendalore", "layout.xml"])
print(f"whole run (header, month grid, date; {runs} runs): "
      f"median {statistics.median(run):.2f} ms, min {min(run):.2f} ms, mean {statistics.mean(run):.2f} ms")
print(f"starting /bin/true for comparison: median {statistics.median(baseline):.2f} ms")
PY
