#!/usr/bin/env bash
# Renders the example layouts with the freshly built program and lists the pictures written.
# Each example folder becomes an installation of its own: the program, its settings, pictures
# and the sample calendar side by side.
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/$build/demo"
rm -rf "$out"
mkdir -p "$out"
for example in "$root"/examples/*/; do
  name=$(basename "$example")
  [ -f "$example/layout.xml" ] || continue
  dir="$out/$name"
  mkdir -p "$dir"
  cp -r "$example/." "$dir/"
  cp -r "$root/examples/images" "$dir/images"
  # Merged with a Calendar folder the example brings of its own.
  mkdir -p "$dir/Calendar"
  cp -r "$root/examples/Calendar/." "$dir/Calendar/"
  cp "$root/$build/wendalore" "$dir/wendalore"
  # Each example with its own settings, whatever the user's own settings folder holds.
  (cd "$dir" && XDG_CONFIG_HOME="$dir/no-settings-folder" ./wendalore layout.xml)
done
echo "Pictures written by wendalore (today is $(date +%F)):"
found=0
while IFS= read -r f; do
  found=1
  size=$(python3 -c "import struct,sys;d=open(sys.argv[1],'rb').read(24);print('%dx%d'%struct.unpack('>II',d[16:24]))" "$f" 2>/dev/null || echo "?")
  echo "  $f  ($size)"
done < <(find "$out" -path '*/images' -prune -o -name '*.png' -print | sort)
[ "$found" = 1 ] || echo "  (none)"
