#!/usr/bin/env bash
# Times whole runs of the program as cron starts it (process start, settings, fonts, drawing,
# PNG files) beside /bin/true and `wc -l` over the same calendars, and prints the ratios.
#   scripts/bench.sh [build-dir] [runs] [cases]
# cases: a comma-separated choice of empty,1000,files10000,100000,1000000 (default: all).
set -euo pipefail
build=${1:-build}
runs=${2:-30}
cases=${3:-empty,1000,files10000,100000,1000000}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The settings beside the program, whatever the user's own settings folder holds.
export XDG_CONFIG_HOME="$work/no-settings-folder"
cp "$root/$build/wendalore" "$work/"
cp "$root/src/resources/Wendalore.ini" "$work/"
cp "$root/bench/run_layout.xml" "$root/bench/calendar_layout.xml" "$work/"
cp "$root/examples/images/work.png" "$work/icon.png"
python3 "$root/scripts/bench.py" "$work" --runs "$runs" --cases "$cases"
