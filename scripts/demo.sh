#!/usr/bin/env bash
# Renders the example layouts with the freshly built program and lists the pictures written.
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/$build/demo"
rm -rf "$out"
mkdir -p "$out"
cp -r "$root/examples/." "$out/"
cp "$root/$build/wendalore" "$out/wendalore"
[ -f "$out/Wendalore.ini" ] || cp "$root/src/resources/Wendalore.ini" "$out/Wendalore.ini"
shopt -s nullglob
for layout in "$out"/*.xml "$out"/*/*.xml; do
  "$out/wendalore" "$layout"
done
echo "Pictures written by wendalore in $out:"
found=0
while IFS= read -r f; do
  found=1
  size=$(python3 -c "import struct,sys;d=open(sys.argv[1],'rb').read(24);print('%dx%d'%struct.unpack('>II',d[16:24]))" "$f" 2>/dev/null || echo "?")
  echo "  ${f#$out/}  ($size)"
done < <(find "$out" -name '*.png' -newer "$out/wendalore" | sort)
[ "$found" = 1 ] || echo "  (none yet)"
