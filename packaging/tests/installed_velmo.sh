#!/usr/bin/env bash
# installed_velmo.sh BUILD_DIR
#
# Installs the build into a prefix of its own, makes the prefix unwritable as
# an installed system folder is, and runs the installed Velmo as a user with a
# home of their own: it starts the ce-device beside it, shows itself, and at
# close writes calcSettings.dat into the device root's Program Files/Velmo,
# not into the program's folder.
set -euo pipefail
build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/velmo-install-XXXXXX")
socket=$work/run/socket
ctl() { "$prefix/bin/ce-ctl" --socket "$socket" "$@"; }
velmo=
# The programs with windows on the test's own device, by process id.
programs() { ctl windows 2>/dev/null | sed -n 's/.*"pid":\([0-9]*\).*/\1/p' | sort -u; }
cleanup() {
  if [ -S "$socket" ]; then
    for pid in $(programs); do kill "$pid" 2>/dev/null || true; done
    ctl quit >/dev/null 2>&1 || true
  fi
  [ -n "$velmo" ] && kill "$velmo" 2>/dev/null || true
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "installed_velmo: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/Velmo bin/ce-device bin/ce-ctl bin/velmo-rates share/applications/velmo.desktop \
         share/icons/hicolor/48x48/apps/velmo.png; do
  [ -e "$prefix/$f" ] || fail "$f was not installed"
done
grep -qx "Exec=$prefix/bin/Velmo" "$prefix/share/applications/velmo.desktop" ||
  fail "the desktop entry does not start $prefix/bin/Velmo"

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
  "${as_user[@]}" "$prefix/bin/Velmo" >"$work/velmo.out" 2>&1 &
velmo=$!
# Velmo starts the device; its socket appears once it listens.
for _ in $(seq 200); do
  [ -S "$socket" ] && break
  kill -0 "$velmo" 2>/dev/null || fail "Velmo ended before a device ran: $(cat "$work/velmo.out")"
  sleep 0.1
done
# It shows itself (no launcher beside it), or hands over to the launcher it
# started and ends by itself, writing its settings either way.
shown=
for _ in $(seq 200); do
  kill -0 "$velmo" 2>/dev/null || break
  if ctl windows | grep '"class":"VELMO_CALCULATOR","title":"Velmo"' | grep -q '"visible":true'; then
    shown=1
    break
  fi
  sleep 0.1
done
if [ -n "$shown" ]; then
  # The close icon of the large face at its home (78, 72), then OK in its box.
  ctl tap $((78 + 147)) $((72 + 9)) >/dev/null
  ctl wait-window Dialog Velmo --visible --timeout 5000 >/dev/null || fail "no close question"
  ctl key RETURN >/dev/null
  ctl wait-window VELMO_CALCULATOR Velmo --gone --timeout 10000 >/dev/null || fail "Velmo did not close"
fi
kill -0 "$velmo" 2>/dev/null && ! ctl wait-window VELMO_CALCULATOR Velmo --gone --timeout 10000 >/dev/null &&
  fail "the installed Velmo neither showed itself nor ended: $(cat "$work/velmo.out")"
wait "$velmo" || fail "Velmo ended with $?"
velmo=

settings="$home/.local/share/ce-device/Program Files/Velmo/calcSettings.dat"
[ -s "$settings" ] || fail "no settings at $settings"
[ ! -e "$prefix/bin/calcSettings.dat" ] || fail "settings written into the program's folder"
# UTF-16 little-endian, beginning with [CURRENCYLIST].
head -c 28 "$settings" | iconv -f UTF-16LE -t UTF-8 | grep -qx '\[CURRENCYLIST\]' ||
  fail "$settings is not a settings file"
echo "installed Velmo wrote $settings"
