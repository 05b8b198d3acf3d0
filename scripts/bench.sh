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

# Whole runs of a month grid with three icon rules over generated calendars, half recurring.
store_bench="$root/$build/appointment_store_bench"
if [ -x "$store_bench" ]; then
  cp "$root/bench/calendar_layout.xml" "$work/layout.xml"
  cp "$root/examples/images/work.png" "$work/icon.png"
  for n in 1000 10000 100000; do
    rm -rf "$work/Calendar"
    mkdir -p "$work/Calendar"
    "$store_bench" --generate "$n" "$work/Calendar"
    python3 - "$work" "$n" <<'PY'
import os, resource, statistics, subprocess, sys, time
work, n = sys.argv[1], int(sys.argv[2])
size = sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(work + "/Calendar") for f in fs)
env = dict(os.environ, TZ="Europe/Berlin")
# The generated calendars reach to 2026 and beyond; today's month is searched.
cmd = [work + "/wendalore", "layout.xml"]
runs = 20 if n <= 10000 else 5
samples = []
for _ in range(runs):
    start = time.perf_counter()
    subprocess.run(cmd, cwd=work, env=env, check=True)
    samples.append((time.perf_counter() - start) * 1000)
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss * 1024
print(f"month grid, 3 icon rules, {n:>6} events ({size / 1e6:5.1f} MB): "
      f"median {statistics.median(samples):7.1f} ms, min {min(samples):7.1f} ms, "
      f"peak memory {peak / 1e6:6.1f} MB ({peak / size:4.1f}x the calendar)")
PY
  done
fi
