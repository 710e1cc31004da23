#!/usr/bin/env bash
# start_menu_shortcut.sh SCRIPT
#
# The shortcut `make run` places: in the root the device uses by default
# (each way the environment names it), naming the program by its full path,
# and never over a shortcut of that name the person has changed.
set -euo pipefail
script=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/start-menu-shortcut-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "start_menu_shortcut: $*" >&2; exit 1; }
mkdir -p "$work/build/bin"
: >"$work/build/bin/Velmo"
program=$work/build/bin/Velmo
expected="$((${#program} + 2))#\"$program\""

# CE_DEVICE_ROOT, XDG_DATA_HOME, HOME: where the root is, in that order.
cases=(
  "CE_DEVICE_ROOT=$work/a/root XDG_DATA_HOME=$work/a/data HOME=$work/a/home|$work/a/root"
  "CE_DEVICE_ROOT= XDG_DATA_HOME=$work/b/data HOME=$work/b/home|$work/b/data/ce-device"
  "XDG_DATA_HOME= HOME=$work/c/home|$work/c/home/.local/share/ce-device"
)
for c in "${cases[@]}"; do
  environment=${c%|*}
  root=${c#*|}
  shortcut="$root/Windows/Start Menu/Programs/Velmo.lnk"
  # From another folder, with the program named relative to it.
  (cd "$work/build" && env -u CE_DEVICE_ROOT $environment "$script" bin/Velmo) ||
    fail "failed with $environment"
  [ "$(cat "$shortcut" 2>/dev/null)" = "$expected" ] ||
    fail "with $environment: '$(cat "$shortcut" 2>/dev/null)' at $shortcut, not '$expected'"
done

# The person's own shortcut of that name stays, byte for byte.
root=$work/a/root
shortcut="$root/Windows/Start Menu/Programs/Velmo.lnk"
printf '17#"/home/me/other/Velmo.exe"\r\n' >"$shortcut"
before=$(od -c "$shortcut")
CE_DEVICE_ROOT=$root "$script" "$program" || fail "failed beside the person's shortcut"
[ "$(od -c "$shortcut")" = "$before" ] || fail "the person's shortcut was overwritten"
# Another name is another shortcut.
CE_DEVICE_ROOT=$root "$script" "$program" Calculator
[ "$(cat "$root/Windows/Start Menu/Programs/Calculator.lnk")" = "$expected" ] ||
  fail "no shortcut by the name asked for"
echo "shortcuts placed, the person's kept"
