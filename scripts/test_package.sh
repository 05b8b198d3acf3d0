#!/usr/bin/env bash
# Builds the Debian package from a build tree, unpacks it into a scratch root and checks what a
# user of it gets: its metadata and files, a program linked as the build says, and the three
# steps from the package to a picture in the user's own settings folder. lintian checks the
# package too, where it is installed.
#   scripts/test_package.sh BUILD-DIR
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

. "$(dirname "$0")/test_support.sh"
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }

cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; echo "FAILED: cpack"; exit 1; }
debs=("$scratch"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAILED: no single .deb"; exit 1; }
deb=${debs[0]}

# The metadata.
version=$(cache CMAKE_PROJECT_VERSION)
field() { dpkg-deb -f "$deb" "$1"; }
check "Package" test "$(field Package)" = wendalore
check "Version $version-1" test "$(field Version)" = "$version-1"
check "Architecture" test "$(field Architecture)" = "$(dpkg --print-architecture)"
check "file name" test "$(basename "$deb")" = "wendalore_$version-1_$(dpkg --print-architecture).deb"
check "Maintainer" grep -q '<.*@.*>' <<<"$(field Maintainer)"
depends=$(field Depends)
# A build that links the archives (WENDALORE_LINK_ARCHIVES=ON) needs fewer shared libraries, and
# carries copies of the others, as lintian says.
archives=$(cache WENDALORE_LINK_ARCHIVES)
shared=(libc6 libharfbuzz0b libpng16-16 fonts-ipafont-gothic)
[ "$archives" = ON ] || shared+=(libical3 libicu72 libxml2 libfontconfig1 libjpeg62-turbo libgif7)
for library in "${shared[@]}"; do
  check "Depends names $library ($depends)" grep -qE "(^|, )$library( |,|$)" <<<"$depends"
done
check "Description" test -n "$(field Description)"

# The files, where Debian keeps them.
dpkg-deb -c "$deb" | awk '{print $6}' >"$scratch/files"
for file in ./usr/bin/wendalore ./usr/share/wendalore/Wendalore.ini \
            ./usr/share/wendalore/examples/english/layout.xml \
            ./usr/share/wendalore/examples/english/images/today.png \
            ./usr/share/wendalore/examples/Calendar/sample.ics \
            ./usr/share/man/man1/wendalore.1.gz ./usr/share/doc/wendalore/copyright \
            ./usr/share/doc/wendalore/changelog.Debian.gz \
            ./usr/lib/systemd/user/wendalore.service ./usr/lib/systemd/user/wendalore.timer; do
  check "package holds $file" grep -qxF "$file" "$scratch/files"
done
check "only /usr" test -z "$(grep -v '^\./usr/' "$scratch/files" | grep -v '^\./$')"

root=$scratch/root
dpkg -x "$deb" "$root"
program=$root/usr/bin/wendalore
check "program runs" test "$("$program" --version)" = "wendalore $version"
check "manual is gzip" gzip -t "$root/usr/share/man/man1/wendalore.1.gz"
check "units run the user's layout" grep -qxF 'ExecStart=/usr/bin/wendalore %E/wendalore/layout.xml' \
  "$root/usr/lib/systemd/user/wendalore.service"
check "timer installs into timers.target" grep -qxF 'WantedBy=timers.target' \
  "$root/usr/lib/systemd/user/wendalore.timer"
# Linked to Debian's shared libraries, unless the build asked for the archives; those a run may
# not need (libical and ICU's calendar library, libjpeg, giflib) are loaded when it does.
needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
if [ "$archives" != ON ]; then
  for library in libxml2.so libfontconfig.so; do
    check "linked to the shared $library" grep -q "^$library" <<<"$needed"
  done
  for library in libical.so libicui18n.so libjpeg.so libgif.so; do
    check "$library loaded when needed, not at start" test -z "$(grep "^$library" <<<"$needed" || true)"
  done
fi
check "program stripped" test -z "$(readelf -S "$program" | grep -F .symtab || true)"

# A user of the package: --init, then the layout it made, from the user's own folder.
home=$scratch/home
mkdir -p "$home"
as_user() { env -u XDG_CONFIG_HOME -u WENDALORE_LOG HOME="$home" "$@"; }
own=$home/.config/wendalore
out=$(as_user "$program" --init 2>&1) || fail "--init: $out"
check "--init says what it made" grep -qF "made  $own/Wendalore.ini" <<<"$out"
check "--init gives the next step" grep -qF "Next: wendalore $own/layout.xml" <<<"$out"
check "--init copies the shipped settings" cmp -s "$root/usr/share/wendalore/Wendalore.ini" "$own/Wendalore.ini"
check "empty Calendar folder" test -d "$own/Calendar"
out=$(as_user "$program" "$own/layout.xml" 2>&1)
check "a run prints nothing ($out)" test -z "$out"
for picture in header.png month.png date.png; do
  check "$picture written" test -s "$own/$picture"
done
out=$(as_user WENDALORE_LOG=check "$program" "$own/layout.xml" 2>&1) || fail "check exits 1: $out"
check "settings home is the user's folder" \
  test "$(head -n 1 <<<"$out")" = "wendalore: settings home $own/: the user's own folder, which exists"
# The examples run as shipped, copied into the user's folder.
cp -r "$root/usr/share/wendalore/examples/english/." "$own/"
out=$(as_user WENDALORE_LOG=check "$program" "$own/layout.xml" 2>&1) || fail "english example: $out"

if command -v lintian >/dev/null; then
  # A package built from the sources is no upload to Debian: it closes no bug.
  suppressed=initial-upload-closes-no-bugs
  [ "$archives" = ON ] && suppressed+=,embedded-library
  out=$(lintian --fail-on error,warning --suppress-tags "$suppressed" "$deb" 2>&1) ||
    fail "lintian: $out"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
