#!/usr/bin/env bash
# Renders the example layouts on a fixed day into docs/pictures/, the pictures the README shows.
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
day="2027-03-10 09:00:00"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for example in "$root"/examples/*/; do
  name=$(basename "$example")
  [ -f "$example/layout.xml" ] || continue
  dir="$work/$name"
  mkdir -p "$dir"
  cp -r "$example/." "$dir/"
  cp -r "$root/examples/images" "$root/examples/Calendar" "$dir/"
  cp "$root/$build/wendalore" "$dir/"
  (cd "$dir" && TZ=Europe/Berlin faketime -f "@$day" ./wendalore layout.xml)
  mkdir -p "$root/docs/pictures/$name"
  rm -f "$root/docs/pictures/$name"/*.png
  find "$dir" -maxdepth 1 -name '*.png' -exec cp {} "$root/docs/pictures/$name/" \;
done
echo "Pictures of $day written to docs/pictures/"
