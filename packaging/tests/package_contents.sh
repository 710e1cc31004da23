#!/usr/bin/env bash
# package_contents.sh BUILD_DIR "FILE;FILE;..."
#
# Builds the Debian package into a folder of its own and checks its file list:
# every program and module in /usr/bin, the desktop entry and the icons at
# each size.
set -euo pipefail
build=$1
IFS=';' read -r -a programs <<<"$2"
work=$(mktemp -d "${TMPDIR:-/tmp}/velmo-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "package_contents: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || fail "cpack failed: $(cat "$work/cpack.log")"
deb=$(ls "$work"/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no .deb made: $(cat "$work/cpack.log")"
dpkg-deb -c "$deb" | awk '{print $NF}' >"$work/files"
expected=(./usr/share/applications/velmo.desktop)
for p in "${programs[@]}"; do expected+=("./usr/bin/$p"); done
for size in 16 24 32 48 64 128 256; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/velmo.png")
done
for f in "${expected[@]}"; do
  grep -qxF "$f" "$work/files" || fail "$f is not in $(basename "$deb")"
done
dpkg-deb -f "$deb" Package | grep -qx velmo || fail "the package is not named velmo"
dpkg-deb -f "$deb" Depends | grep -q fonts-wine || fail "the package does not depend on fonts-wine"
echo "$(basename "$deb") holds ${#expected[@]} expected files"
