#!/usr/bin/env bash
# package_contents.sh BUILD_DIR PROGRAM_DIR "FILE;FILE;..." "COMMAND:PROGRAM;..."
#
# Builds the Debian package into a folder of its own and checks it as a
# distribution would: every program and module in its program folder, only the
# commands a person types in /usr/bin (links to their programs) each with its
# manual page, the papers, the desktop entry, the metadata and the icons; then
# lintian, appstreamcli and desktop-file-validate, where they are installed,
# find nothing to complain about.
set -euo pipefail
build=$1
program_dir=$2
IFS=';' read -r -a programs <<<"$3"
IFS=';' read -r -a commands <<<"$4"
work=$(mktemp -d "${TMPDIR:-/tmp}/velmo-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "package_contents: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || fail "cpack failed: $(cat "$work/cpack.log")"
deb=$(ls "$work"/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no .deb made: $(cat "$work/cpack.log")"
dpkg-deb -c "$deb" | awk '{ if ($(NF-1) == "->") print $(NF-2), $NF; else print $NF }' >"$work/files"
has() { grep -qxF "$1" "$work/files" || fail "$1 is not in $(basename "$deb")"; }

metainfo=./usr/share/metainfo/dev.velmo.Velmo.metainfo.xml
expected=(./usr/share/applications/velmo.desktop ./usr/share/doc/velmo/copyright
          ./usr/share/doc/velmo/changelog.gz "$metainfo")
for p in "${programs[@]}"; do expected+=("./usr/$program_dir/$p"); done
for size in 16 24 32 48 64 128 256; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/velmo.png")
done
for f in "${expected[@]}"; do has "$f"; done

# /usr/bin: the commands, each a relative link to its program, and no more.
link_to=$(realpath -m --relative-to=/usr/bin "/usr/$program_dir")
for c in "${commands[@]}"; do
  command=${c%%:*} program=${c#*:}
  has "./usr/bin/$command ../${link_to#../}/$program"
  has "./usr/share/man/man1/$command.1.gz"
done
others=$(grep '^\./usr/bin/.' "$work/files" | grep -c -v -F -e "$(printf './usr/bin/%s \n' "${commands[@]%%:*}")" || true)
[ "$others" -eq 0 ] || fail "/usr/bin holds more than the commands: $(grep '^\./usr/bin/.' "$work/files")"

dpkg-deb -f "$deb" Package | grep -qx velmo || fail "the package is not named velmo"
dpkg-deb -f "$deb" Depends | grep -q fonts-wine || fail "the package does not depend on fonts-wine"

# Unpacked, each command starts its program (the links lead where they should)
# and its manual page tells every option --help does.
root=$work/root
dpkg-deb -x "$deb" "$root"
for c in "${commands[@]}"; do
  command=${c%%:*} program=${c#*:}
  version=$(CE_DEVICE=none "$root/usr/bin/$command" --version) ||
    fail "$command --version failed"
  [ "$version" = "$program $(dpkg-deb -f "$deb" Version)" ] || fail "$command --version says '$version'"
  page=$(MANWIDTH=200 man -l "$root/usr/share/man/man1/$command.1.gz" 2>&1)
  grep -q "^SYNOPSIS" <<<"$page" || fail "the manual page of $command has no SYNOPSIS"
  grep -qE "^ +$command( |$)" <<<"$page" || fail "the manual page of $command does not name it"
  for option in $(CE_DEVICE=none "$root/usr/bin/$command" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
    grep -qF -- "$option" <<<"$page" || fail "the manual page of $command does not tell $option"
  done
done

if command -v lintian >/dev/null; then
  # lintian says it runs as root when it does; that is not about the package.
  lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
    fail "lintian: $(grep -v 'running with root privileges' "$work/lintian.log")"
  ! grep -q '^[EW]: ' "$work/lintian.log" || fail "lintian: $(cat "$work/lintian.log")"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$root/$metainfo" >"$work/appstream.log" 2>&1 ||
    fail "appstreamcli: $(cat "$work/appstream.log")"
fi
if command -v desktop-file-validate >/dev/null; then
  out=$(desktop-file-validate "$root/usr/share/applications/velmo.desktop" 2>&1) ||
    fail "desktop-file-validate: $out"
  [ -z "$out" ] || fail "desktop-file-validate: $out"
fi
echo "$(basename "$deb") holds ${#expected[@]} expected files and ${#commands[@]} commands"
