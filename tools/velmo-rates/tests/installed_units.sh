#!/bin/sh
# The daily run's user units land in the install tree and in the package,
# name the velmo-rates installed beside them, are not turned on by either,
# and are accepted by systemd's own checker where it is present.
set -eu
build=$1
stage=$(mktemp -d "${TMPDIR:-/tmp}/velmo-units-XXXXXX")
trap 'rm -rf "$stage"' EXIT
fail() { echo "installed_units: $*" >&2; exit 1; }

# check ROOT PREFIX: the units under ROOT, installed for PREFIX.
check() {
    root=$1 prefix=$2
    units=$root$prefix/lib/systemd/user
    for unit in velmo-rates.service velmo-rates.timer; do
        [ -f "$units/$unit" ] || fail "no $prefix/lib/systemd/user/$unit"
    done
    [ -x "$root$prefix/bin/velmo-rates" ] || fail "no $prefix/bin/velmo-rates"
    grep -qx "ExecStart=$prefix/bin/velmo-rates --fetch --if-older 20" "$units/velmo-rates.service" ||
        fail "the service does not run $prefix/bin/velmo-rates: $(cat "$units/velmo-rates.service")"
    grep -qx "Persistent=true" "$units/velmo-rates.timer" || fail "the timer is not persistent"
    if find "$root" -path '*timers.target.wants*' | grep -q .; then
        fail "the timer is turned on by the install"
    fi
    command -v systemd-analyze >/dev/null 2>&1 || return 0
    # The checker wants ExecStart's program where the unit names it; copies
    # of the units name the staged program instead, the rest unchanged.
    copies=$root.check
    mkdir -p "$copies" "$stage/runtime"
    chmod 700 "$stage/runtime"
    for unit in velmo-rates.service velmo-rates.timer; do
        sed "s#=$prefix/#=$root$prefix/#" "$units/$unit" >"$copies/$unit"
    done
    out=$(XDG_RUNTIME_DIR=$stage/runtime systemd-analyze verify --user --man=no \
              "$copies/velmo-rates.timer" "$copies/velmo-rates.service" 2>&1) ||
        fail "systemd-analyze verify refused the units: $out"
    [ -z "$out" ] || fail "systemd-analyze verify complained: $out"
}

DESTDIR=$stage/install cmake --install "$build" --prefix /opt/velmo-test >/dev/null
check "$stage/install" /opt/velmo-test

(cd "$build" && cpack -G DEB -B "$stage/package" >"$stage/cpack.log" 2>&1) ||
    fail "cpack failed: $(cat "$stage/cpack.log")"
deb=$(ls "$stage"/package/*.deb | head -n 1)
dpkg-deb -x "$deb" "$stage/unpacked"
check "$stage/unpacked" /usr
echo "units installed, packaged and verified"
