#!/usr/bin/env bash
# Renders the example layouts on a fixed day into docs/pictures/, the pictures the README shows:
# each as the program wrote it, and laid on a light and on a dark backdrop (light/, dark/), since
# a transparent picture shows only what is under it. The backdrops need Pillow (python3-pil),
# which is installed when missing; nothing else in the build needs it.
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
day="2027-03-10 09:00:00"
python=/usr/bin/python3
if ! "$python" -c 'import PIL' 2>/dev/null; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: python3-pil"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends python3-pil
fi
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
  (cd "$dir" && XDG_CONFIG_HOME="$dir/no-settings-folder" TZ=Europe/Berlin faketime -f "@$day" \
    ./wendalore layout.xml)
  out="$root/docs/pictures/$name"
  rm -rf "$out"
  mkdir -p "$out"
  find "$dir" -maxdepth 1 -name '*.png' -exec cp {} "$out/" \;
  "$python" - "$out" <<'PY'
import os, sys
from PIL import Image
out = sys.argv[1]
backdrops = {"light": (246, 246, 240), "dark": (46, 52, 64)}
border = 6
for name in sorted(os.listdir(out)):
    if not name.endswith(".png"):
        continue
    picture = Image.open(os.path.join(out, name)).convert("RGBA")
    for backdrop, colour in backdrops.items():
        size = (picture.width + 2 * border, picture.height + 2 * border)
        canvas = Image.new("RGBA", size, colour + (255,))
        canvas.alpha_composite(picture, (border, border))
        os.makedirs(os.path.join(out, backdrop), exist_ok=True)
        canvas.convert("RGB").save(os.path.join(out, backdrop, name), optimize=True)
PY
done
echo "Pictures of $day written to docs/pictures/"
