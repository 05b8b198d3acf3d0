#!/usr/bin/env bash
# Fuzzes every target at once, one process each (six in all), for SECONDS seconds:
#   CXX=clang++ cmake -S . -B build-fuzz -DWENDALORE_FUZZ=ON && cmake --build build-fuzz -j 6
#   fuzz/run.sh build-fuzz SECONDS
# Working corpora grow in BUILD_DIR/corpus/<target> (seeded from fuzz/corpus/<target>); crashes,
# timeouts and leaks land in BUILD_DIR/artifacts/<target>/, logs in BUILD_DIR/logs/.
set -euo pipefail
build=$(realpath "${1:?build dir}")
seconds=${2:-600}
here=$(cd "$(dirname "$0")" && pwd)

run() {
  local target=$1 name=$2
  shift 2
  mkdir -p "$build/corpus/$target" "$build/artifacts/$name" "$build/logs"
  "$build/fuzz/${target}_fuzzer" "$build/corpus/$target" "$here/corpus/$target" \
    -max_total_time="$seconds" -artifact_prefix="$build/artifacts/$name/" \
    -close_fd_mask=3 -print_final_stats=1 "$@" >"$build/logs/$name.log" 2>&1 &
}

run layout layout -max_len=8192 -timeout=10 -dict="$here/layout.dict"
WENDALORE_FUZZ_WHOLE=1 run layout layout-whole -max_len=8192 -timeout=30 -rss_limit_mb=4096 \
  -dict="$here/layout.dict"
run calendar calendar -max_len=16384 -timeout=10 -dict="$here/calendar.dict"
run picture picture -max_len=16384 -timeout=10
run settings settings -max_len=8192 -timeout=10 -dict="$here/settings.dict"
run pattern pattern -max_len=512 -timeout=10
wait
grep -h -E "^(stat::number_of_executed_units|SUMMARY|==[0-9]+==ERROR)" "$build"/logs/*.log || true
ls -l "$build"/artifacts/*/
