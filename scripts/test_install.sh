#!/usr/bin/env bash
# Installs the build into scratch prefixes and checks what an installation, a reinstall over it,
# an uninstall and a rebuild of the build tree do with the user's files.
#   scripts/test_install.sh BUILD-DIR [CASE...]     (every case when none is named)
set -euo pipefail
build=$(cd "$1" && pwd)
shift
root=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
# The installs below must not take the place of the build tree's records of a real install.
records=("$build/install_manifest.txt" "$build/install_record.txt")
for r in "${records[@]}"; do [ -e "$r" ] && cp -p "$r" "$scratch/$(basename "$r").saved"; done
restore() {
  for r in "${records[@]}"; do
    if [ -e "$scratch/$(basename "$r").saved" ]; then cp -p "$scratch/$(basename "$r").saved" "$r"; else rm -f "$r"; fi
  done
  rm -rf "$scratch"
}
trap restore EXIT
# The installed programs read the settings beside them, whatever the user's own folder holds.
export XDG_CONFIG_HOME="$scratch/no-settings-folder"

. "$(dirname "$0")/test_support.sh"
install_to() { cmake --install "$build" --prefix "$1"; }
uninstall() { cmake -P "$build/uninstall.cmake"; }
layout() { # a one-picture layout in folder $1
  mkdir -p "$1"
  echo '<wendalore><CalendarHeader file="header.png" format="MMMM yyyy"/></wendalore>' >"$1/layout.xml"
}

# The installed program runs through its link in bin/, finds its settings beside itself and
# writes the layout's picture, printing nothing; without its settings it does nothing.
case_runs() {
  local p=$scratch/runs
  install_to "$p" >/dev/null
  check "program installed" test -x "$p/lib/wendalore/wendalore"
  check "settings installed" cmp -s "$root/src/resources/Wendalore.ini" "$p/lib/wendalore/Wendalore.ini"
  check "link in bin" test -L "$p/bin/wendalore"
  check "Calendar folder" test -d "$p/lib/wendalore/Calendar"
  layout "$p/work"
  local out
  out=$(cd / && "$p/bin/wendalore" "$p/work/layout.xml" 2>&1)
  check "the program printed: $out" test -z "$out"
  check "picture written" test -s "$p/work/header.png"
  check "--version through the link" test "$("$p/bin/wendalore" --version)" = "$("$build/wendalore" --version)"
  rm "$p/lib/wendalore/Wendalore.ini" "$p/work/header.png"
  "$p/bin/wendalore" "$p/work/layout.xml"
  check "ran without settings" test ! -e "$p/work/header.png"
}

# The man page, the default settings and every example with the pictures it uses; a copied
# example renders all its pictures.
case_examples() {
  local p=$scratch/examples
  install_to "$p" >/dev/null
  check "man page" test -s "$p/share/man/man1/wendalore.1"
  check "default settings" cmp -s "$root/src/resources/Wendalore.ini" "$p/share/wendalore/Wendalore.ini"
  check "sample calendar" cmp -s "$root/examples/Calendar/sample.ics" "$p/share/wendalore/examples/Calendar/sample.ics"
  local example name
  for example in "$root"/examples/*/layout.xml; do
    name=$(basename "$(dirname "$example")")
    check "$name layout" cmp -s "$example" "$p/share/wendalore/examples/$name/layout.xml"
    check "$name pictures" diff -r "$root/examples/images" "$p/share/wendalore/examples/$name/images"
    cp -r "$p/share/wendalore/examples/$name" "$p/$name"
    # faketime is preloaded ahead of the sanitizer runtime in sanitizer builds.
    ASAN_OPTIONS=verify_asan_link_order=0 TZ=UTC faketime -f "@2027-03-10 09:00:00" \
      "$p/bin/wendalore" "$p/$name/layout.xml"
    local pictures
    pictures=$(grep -o 'file="[^"]*"' "$example" | cut -d'"' -f2)
    for picture in $pictures; do
      check "$name: $picture written" test -s "$p/$name/$picture"
    done
  done
}

# A reinstall over an installation keeps the user's settings and calendar and says so; the
# program, the man page and the shipped default are brought up to date.
case_reinstall() {
  local p=$scratch/reinstall
  install_to "$p" >/dev/null
  printf '[Text]\r\nColor=RGB(1, 2, 3)\r\n' >"$p/lib/wendalore/Wendalore.ini"
  cp "$p/lib/wendalore/Wendalore.ini" "$scratch/edited.ini"
  echo 'BEGIN:VCALENDAR' >"$p/lib/wendalore/Calendar/mine.ics"
  echo 'changed' >"$p/share/man/man1/wendalore.1"
  echo 'changed' >"$p/share/wendalore/Wendalore.ini"
  local out
  out=$(install_to "$p")
  check "edited settings kept" cmp -s "$scratch/edited.ini" "$p/lib/wendalore/Wendalore.ini"
  check "the install says it kept them" grep -q "Keeping: $p/lib/wendalore/Wendalore.ini" <<<"$out"
  check "calendar kept" test -s "$p/lib/wendalore/Calendar/mine.ics"
  check "man page renewed" cmp -s "$build/wendalore.1" "$p/share/man/man1/wendalore.1"
  check "default renewed" cmp -s "$root/src/resources/Wendalore.ini" "$p/share/wendalore/Wendalore.ini"
  # Staged installs (DESTDIR) keep them the same way.
  local stage=$scratch/stage
  DESTDIR=$stage install_to /opt/w >/dev/null
  echo '; mine' >>"$stage/opt/w/lib/wendalore/Wendalore.ini"
  cp "$stage/opt/w/lib/wendalore/Wendalore.ini" "$scratch/staged.ini"
  DESTDIR=$stage install_to /opt/w >/dev/null
  check "staged settings kept" cmp -s "$scratch/staged.ini" "$stage/opt/w/lib/wendalore/Wendalore.ini"
}

# Uninstalling removes everything an untouched installation holds; from a used one it keeps
# the edited settings and the calendar with something in it.
case_uninstall() {
  local p=$scratch/untouched
  install_to "$p" >/dev/null
  uninstall >/dev/null
  local left
  left=$(cd "$p" && find . ! -type d)
  check "files left after uninstall: $left" test -z "$left"
  check "program folder removed" test ! -e "$p/lib/wendalore"
  check "shared folder removed" test ! -e "$p/share/wendalore"

  p=$scratch/used
  install_to "$p" >/dev/null
  echo '; mine' >>"$p/lib/wendalore/Wendalore.ini"
  echo 'BEGIN:VCALENDAR' >"$p/lib/wendalore/Calendar/mine.ics"
  local out
  out=$(uninstall)
  left=$(cd "$p" && find . ! -type d | sort | tr '\n' ' ')
  check "uninstall left: $left" test "$left" = "./lib/wendalore/Calendar/mine.ics ./lib/wendalore/Wendalore.ini "
  check "the uninstall says it kept the settings" grep -q "Keeping your settings" <<<"$out"

  # An installed file changed since is kept, and said so; a second uninstall finds nothing.
  p=$scratch/edited
  install_to "$p" >/dev/null
  echo '<!-- mine -->' >>"$p/share/wendalore/examples/english/layout.xml"
  out=$(uninstall)
  left=$(cd "$p" && find . ! -type d | sort | tr '\n' ' ')
  check "uninstall left: $left" test "$left" = "./share/wendalore/examples/english/layout.xml "
  check "the uninstall says it kept the example" \
    grep -q "Keeping: $p/share/wendalore/examples/english/layout.xml (changed since it was installed)" <<<"$out"
  out=$(uninstall)
  check "a second uninstall: $out" grep -q "Nothing to uninstall" <<<"$out"
}

# A staged install (DESTDIR, relative or absolute) is uninstalled from the stage; a live
# installation of the same PREFIX is left whole.
case_staged() {
  local live=$scratch/live
  install_to "$live" >/dev/null
  local before
  before=$(cd "$live" && find . | sort)
  local stage
  for stage in "$scratch/staged-absolute" "staged-relative"; do
    (cd "$scratch" && DESTDIR=$stage install_to "$live" >/dev/null)
    local staged=$stage
    [ "${stage#/}" = "$stage" ] && staged=$scratch/$stage
    check "staged program" test -x "$staged$live/lib/wendalore/wendalore"
    (cd / && uninstall >/dev/null)
    local left
    left=$(cd "$staged" && find . ! -type d)
    check "files left in the stage $stage: $left" test -z "$left"
    check "live installation untouched after uninstalling $stage" test "$(cd "$live" && find . | sort)" = "$before"
  done
  check "live program still there" test -x "$live/lib/wendalore/wendalore"
}

# PREFIX and DESTDIR with spaces, through the Makefile; uninstalling without a build tree says
# so plainly.
case_make() {
  local p="$scratch/with space/x y"
  make -s -C "$root" install BUILD="$build" PREFIX="$p" >/dev/null
  check "installed under a prefix with spaces" test -x "$p/lib/wendalore/wendalore"
  check "settings under a prefix with spaces" test -f "$p/lib/wendalore/Wendalore.ini"
  make -s -C "$root" uninstall BUILD="$build" >/dev/null
  check "uninstalled from a prefix with spaces" test ! -e "$p/lib/wendalore"
  (cd "$scratch" && DESTDIR="$scratch/a stage" make -s -C "$root" install BUILD="$build" PREFIX="/opt/x y" >/dev/null)
  check "staged with spaces" test -x "$scratch/a stage/opt/x y/lib/wendalore/wendalore"
  make -s -C "$root" uninstall BUILD="$build" >/dev/null
  check "unstaged with spaces" test ! -e "$scratch/a stage/opt/x y/lib/wendalore"
  local out status=0
  out=$(make -s -C "$root" uninstall BUILD="$scratch/no build" 2>&1) || status=$?
  check "uninstall without a build tree fails" test "$status" != 0
  check "and says why: $out" grep -q "nothing to uninstall: $scratch/no build/ holds no build" <<<"$out"
  check "no raw CMake error: $out" test -z "$(grep -i "cmake error" <<<"$out")"
}

# The build tree is an installation too: a build copies the settings and the sample calendar
# only when they are absent. A scratch configuration of the project builds just that step.
case_build_tree() {
  local b=$scratch/build
  cmake -S "$root" -B "$b" -DWENDALORE_TESTS=OFF -DWENDALORE_BENCHMARKS=OFF >/dev/null
  cmake --build "$b" --target wendalore_build_tree_files >/dev/null
  check "settings copied" cmp -s "$root/src/resources/Wendalore.ini" "$b/Wendalore.ini"
  check "sample calendar copied" diff -r "$root/examples/Calendar" "$b/Calendar"
  echo '; mine' >>"$b/Wendalore.ini"
  cp "$b/Wendalore.ini" "$scratch/edited.ini"
  rm "$b/Calendar/sample.ics"
  cmake --build "$b" --target wendalore_build_tree_files >/dev/null
  check "edited settings kept by a rebuild" cmp -s "$scratch/edited.ini" "$b/Wendalore.ini"
  check "emptied calendar kept by a rebuild" test ! -e "$b/Calendar/sample.ics"
  rm "$b/Wendalore.ini"
  cmake --build "$b" --target wendalore_build_tree_files >/dev/null
  check "missing settings copied again" cmp -s "$root/src/resources/Wendalore.ini" "$b/Wendalore.ini"
}

cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(runs examples reinstall uninstall staged make build_tree)
for c in "${cases[@]}"; do
  before=$failures
  "case_$c"
  if [ "$failures" = "$before" ]; then echo "ok: $c"; else echo "not ok: $c"; fi
done
[ "$failures" = 0 ]
