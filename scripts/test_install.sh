#!/usr/bin/env bash
# Installs the build into a scratch prefix and runs the installed program through its link in
# bin/: it must find its settings beside itself and write the layout's picture.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
[ -x "$prefix/lib/wendalore/wendalore" ] || { echo "program not installed"; exit 1; }
[ -f "$prefix/lib/wendalore/Wendalore.ini" ] || { echo "settings not installed"; exit 1; }
[ -L "$prefix/bin/wendalore" ] || { echo "no link in bin"; exit 1; }
[ -d "$prefix/lib/wendalore/Calendar" ] || { echo "no Calendar folder"; exit 1; }
mkdir -p "$prefix/work"
cat > "$prefix/work/layout.xml" <<'XML'
<wendalore><CalendarHeader file="header.png" format="MMMM yyyy"/></wendalore>
XML
out=$(cd / && "$prefix/bin/wendalore" "$prefix/work/layout.xml" 2>&1)
[ -z "$out" ] || { echo "the program printed: $out"; exit 1; }
[ -s "$prefix/work/header.png" ] || { echo "no picture written"; exit 1; }
# Without its settings file the installed program does nothing.
rm "$prefix/lib/wendalore/Wendalore.ini" "$prefix/work/header.png"
"$prefix/bin/wendalore" "$prefix/work/layout.xml"
[ ! -e "$prefix/work/header.png" ] || { echo "ran without settings"; exit 1; }
echo "1 passed, 0 failed"
