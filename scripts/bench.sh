#!/usr/bin/env bash
# Times whole runs of the program as cron starts it (process start, settings, fonts, drawing,
# PNG files) against their floor (`wc -l` over the same calendars plus bench/floor.c's three
# pictures, less one process start), and prints the ratios against their targets.
#   scripts/bench.sh [build-dir] [runs] [cases] [other-program]
# cases: a comma-separated choice of empty,1000,10000,files10000,100000,1000000,heavy (default:
# all). With another build of the program, times nothing and checks instead that both draw the
# same pictures at every case on the four check days. BENCH_USER: see below.
set -euo pipefail
build=${1:-build}
runs=${2:-30}
cases=${3:-empty,1000,10000,files10000,100000,1000000,heavy}
other=${4:-}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The settings beside the program, whatever the user's own settings folder holds.
export XDG_CONFIG_HOME="$work/no-settings-folder"
cp "$root/$build/wendalore" "$work/"
cp "$root/src/resources/Wendalore.ini" "$work/"
cp "$root/bench/run_layout.xml" "$root/bench/calendar_layout.xml" "$work/"
cp "$root/examples/images/work.png" "$work/icon.png"
cp "$(fc-match -f '%{file}' 'DejaVu Sans')" "$work/font.ttf"
# shellcheck disable=SC2046
cc -O2 -o "$work/floor" "$root/bench/floor.c" $(pkg-config --cflags --libs freetype2 libpng)
# BENCH_USER=name runs the cases as that user (run as root): with a font cache of its own, which
# no root run under faketime or killed mid-write makes stale or leaves locked.
run=(python3)
if [ -n "${BENCH_USER:-}" ]; then
  chown -R "$BENCH_USER" "$work"
  run=(runuser -u "$BENCH_USER" -- /usr/bin/python3)
fi
if [ -n "$other" ]; then
  cp "$(realpath "$other")" "$work/other"
  [ -z "${BENCH_USER:-}" ] || chown "$BENCH_USER" "$work/other"
  "${run[@]}" "$root/scripts/bench.py" "$work" --cases "$cases" --compare "$work/other"
else
  "${run[@]}" "$root/scripts/bench.py" "$work" --runs "$runs" --cases "$cases"
fi
