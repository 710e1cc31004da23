#!/bin/sh
# The daily run's user units land in the install tree (and so in the
# package, which installs the same rules under /usr), name the installed
# velmo-rates, and are accepted by systemd's own checker where it is present.
set -eu
build=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
prefix=/opt/velmo-test
DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >/dev/null
units=$stage$prefix/lib/systemd/user
for unit in velmo-rates.service velmo-rates.timer; do
    [ -f "$units/$unit" ] || { echo "missing $units/$unit"; exit 1; }
done
grep -qx "ExecStart=$prefix/bin/velmo-rates --fetch --if-older 20" "$units/velmo-rates.service" ||
    { echo "ExecStart does not name the installed velmo-rates:"; cat "$units/velmo-rates.service"; exit 1; }
[ -x "$stage$prefix/bin/velmo-rates" ] || { echo "no installed velmo-rates"; exit 1; }
grep -qx "Persistent=true" "$units/velmo-rates.timer" || { echo "the timer is not persistent"; exit 1; }
# Nothing turns them on: no link into timers.target.wants.
if find "$stage" -path '*timers.target.wants*' | grep -q .; then
    echo "the timer is enabled by the install"; exit 1
fi
if command -v systemd-analyze >/dev/null 2>&1; then
    # The checker wants ExecStart's program to exist where the unit says;
    # copies of the units name the staged program instead, the rest unchanged.
    check=$stage/check
    mkdir -p "$check" "$stage/runtime"
    chmod 700 "$stage/runtime"
    for unit in velmo-rates.service velmo-rates.timer; do
        sed "s#=$prefix/#=$stage$prefix/#" "$units/$unit" >"$check/$unit"
    done
    out=$(XDG_RUNTIME_DIR=$stage/runtime systemd-analyze verify --user --man=no \
              "$check/velmo-rates.timer" "$check/velmo-rates.service" 2>&1) || {
        echo "systemd-analyze verify refused the units:"; echo "$out"; exit 1; }
    if [ -n "$out" ]; then
        echo "systemd-analyze verify complained:"; echo "$out"; exit 1
    fi
fi
echo "units installed and verified"
