#!/usr/bin/env bash
# installed_velmo.sh BUILD_DIR
#
# Installs the build into a prefix of its own, makes the prefix unwritable as
# an installed system folder is, and runs the installed calculator through its
# command, velmo, as a user with a home of their own: it starts the ce-device
# and the launcher from its program folder, shows itself, registers itself to
# start with the device, and at close writes calcSettings.dat into the device
# root's Program Files/Velmo, not into the program's folder. A second device on
# that root then starts the installed calculator from the startup shortcut.
set -euo pipefail
build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/velmo-install-XXXXXX")
prefix=$work/prefix
programs_dir=$prefix/libexec/velmo
socket=$work/run/socket
second=$work/run/second
ctl() { "$prefix/bin/ce-ctl" --socket "$socket" "$@"; }
velmo= device=
# The programs with windows on a device of the test's own, by process id.
programs() {
  "$prefix/bin/ce-ctl" --socket "$1" windows 2>/dev/null | sed -n 's/.*"pid":\([0-9]*\).*/\1/p' | sort -u
}
stop_device() {
  if [ -S "$1" ]; then
    for pid in $(programs "$1"); do kill "$pid" 2>/dev/null || true; done
    "$prefix/bin/ce-ctl" --socket "$1" quit >/dev/null 2>&1 || true
  fi
}
cleanup() {
  stop_device "$socket"
  stop_device "$second"
  [ -n "$velmo" ] && kill "$velmo" 2>/dev/null || true
  [ -n "$device" ] && kill "$device" 2>/dev/null || true
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "installed_velmo: $*" >&2; ctl windows >&2 2>/dev/null || true; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
for f in libexec/velmo/Velmo libexec/velmo/VelmoIcon libexec/velmo/ce-device \
         libexec/velmo/ce-ctl libexec/velmo/velmo-rates share/applications/velmo.desktop \
         share/metainfo/dev.velmo.Velmo.metainfo.xml share/doc/velmo/copyright \
         share/man/man1/velmo.1.gz share/icons/hicolor/48x48/apps/velmo.png; do
  [ -e "$prefix/$f" ] || fail "$f was not installed"
done
# PATH gets the commands alone, each leading to its program.
[ "$(ls "$prefix/bin" | sort | tr '\n' ' ')" = "ce-ctl velmo velmo-rates " ] ||
  fail "$prefix/bin holds $(ls "$prefix/bin" | tr '\n' ' ')"
for pair in velmo:Velmo velmo-rates:velmo-rates ce-ctl:ce-ctl; do
  [ "$(readlink -f "$prefix/bin/${pair%%:*}")" = "$(readlink -f "$programs_dir/${pair#*:}")" ] ||
    fail "$prefix/bin/${pair%%:*} does not lead to $programs_dir/${pair#*:}"
done
grep -qx "Exec=$prefix/bin/velmo" "$prefix/share/applications/velmo.desktop" ||
  fail "the desktop entry does not start $prefix/bin/velmo"

# The user: an ordinary one, so that the installed folder is theirs to read only.
home=$work/home
mkdir -p "$home" "$work/run"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chmod 755 "$work"
  chown -R 65534:65534 "$home" "$work/run"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
chmod -R a-w "$prefix"
chmod 700 "$work/run"

env -i HOME="$home" PATH=/usr/bin:/bin CE_DEVICE="$socket" \
  "${as_user[@]}" "$prefix/bin/velmo" >"$work/velmo.out" 2>&1 &
velmo=$!
# Velmo starts the device; its socket appears once it listens.
for _ in $(seq 200); do
  [ -S "$socket" ] && break
  kill -0 "$velmo" 2>/dev/null || fail "Velmo ended before a device ran: $(cat "$work/velmo.out")"
  sleep 0.1
done
# It starts the launcher from its own folder and hands over to it, or shows
# itself; either way a calculator comes to the screen, from the launcher's
# icon when it ended.
window() { ctl windows 2>/dev/null | grep "\"class\":\"$1\"" | grep '"visible":true' | head -n 1; }
for _ in $(seq 200); do
  [ -n "$(window VELMO_CALCULATOR)" ] && break
  [ -n "$(window VELMO_RESIDENT)" ] && ! kill -0 "$velmo" 2>/dev/null && break
  sleep 0.1
done
# The device it started is the one beside it, as the launcher is.
bar=$(ctl windows | grep '"class":"DeviceMenuBar"' | sed -n 's/.*"pid":\([0-9]*\).*/\1/p')
[ "$(readlink "/proc/$bar/exe")" = "$programs_dir/ce-device" ] ||
  fail "the device is $(readlink "/proc/$bar/exe"), not the installed one"
resident=$(window VELMO_RESIDENT)
[ -n "$resident" ] || fail "no launcher's icon: $(cat "$work/velmo.out")"
launcher=$(sed -n 's/.*"pid":\([0-9]*\).*/\1/p' <<<"$resident")
[ "$(readlink "/proc/$launcher/exe")" = "$programs_dir/VelmoIcon" ] ||
  fail "the launcher is $(readlink "/proc/$launcher/exe"), not the installed one"
if [ -z "$(window VELMO_CALCULATOR)" ]; then
  read -r left top right bottom < <(sed -n 's/.*"rect":\[\([0-9,]*\)\].*/\1/p' <<<"$resident" | tr , ' ')
  ctl tap $(((left + right) / 2)) $(((top + bottom) / 2)) >/dev/null
fi
ctl wait-window VELMO_CALCULATOR Velmo --visible --timeout 10000 >/dev/null ||
  fail "the installed calculator did not show itself"

# Registered to start with the device from its properties (the window icon
# of the large face at its home (78, 72), the first box, ok).
shortcut="$home/.local/share/ce-device/Windows/StartUp/Velmo.lnk"
ctl tap $((78 + 11)) $((72 + 8)) >/dev/null
ctl wait-window Dialog Velmo --visible --timeout 5000 >/dev/null || fail "no properties"
ctl tap 60 72 >/dev/null
ctl tap 225 13 >/dev/null
ctl wait-window Dialog Velmo --gone --timeout 5000 >/dev/null || fail "the properties stayed"
expected="17#\"$programs_dir/Velmo.exe\""
[ "$(cat "$shortcut" 2>/dev/null)" = "$expected" ] ||
  fail "the startup shortcut holds '$(cat "$shortcut" 2>/dev/null)', not '$expected'"

# The close icon of the large face, then OK in its box when it asks (it
# does not while its launcher keeps it company).
ctl tap $((78 + 147)) $((72 + 9)) >/dev/null
for _ in $(seq 100); do
  [ -z "$(window VELMO_CALCULATOR)" ] && break
  ctl windows | grep '"class":"Dialog","title":"Velmo"' | grep -q '"visible":true' &&
    ctl key RETURN >/dev/null
  sleep 0.1
done
ctl wait-window VELMO_CALCULATOR Velmo --gone --timeout 5000 >/dev/null || fail "Velmo did not close"
wait "$velmo" || fail "Velmo ended with $?"
velmo=

settings="$home/.local/share/ce-device/Program Files/Velmo/calcSettings.dat"
for _ in $(seq 100); do [ -s "$settings" ] && break; sleep 0.1; done
[ -s "$settings" ] || fail "no settings at $settings"
for folder in "$programs_dir" "$prefix/bin"; do
  [ ! -e "$folder/calcSettings.dat" ] || fail "settings written into $folder"
done
# UTF-16 little-endian, beginning with [CURRENCYLIST].
head -c 28 "$settings" | iconv -f UTF-16LE -t UTF-8 | grep -qx '\[CURRENCYLIST\]' ||
  fail "$settings is not a settings file"
stop_device "$socket"

# A device started on the same root runs the shortcut: the installed
# calculator comes up on it, or hands over to its launcher at once, as it is
# set to.
env -i HOME="$home" PATH=/usr/bin:/bin "${as_user[@]}" "$programs_dir/ce-device" --headless \
  --root "$home/.local/share/ce-device" --socket "$second" >"$work/device.out" 2>&1 &
device=$!
started=
for _ in $(seq 200); do
  if [ -S "$second" ]; then
    for pid in $(programs "$second"); do
      case $(readlink "/proc/$pid/exe") in
        "$programs_dir/Velmo" | "$programs_dir/VelmoIcon") started=1 ;;
      esac
    done
  fi
  [ -n "$started" ] && break
  kill -0 "$device" 2>/dev/null || fail "the second device ended: $(cat "$work/device.out")"
  sleep 0.1
done
[ -n "$started" ] || fail "the startup shortcut did not start the installed calculator"
stop_device "$second"
wait "$device" || true
device=
echo "installed Velmo wrote $settings and its startup shortcut started it"
