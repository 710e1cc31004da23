#!/usr/bin/env bash
# help_to_man.sh GENERATOR
#
# The manual page a help text becomes tells that text as the program prints
# it: every usage line in the SYNOPSIS under the command's name, prose and
# tables word for word, also where a line begins with a roff control
# character or holds a backslash, and the template's own sections around it.
set -euo pipefail
generator=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/velmo-help-to-man-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "help_to_man: $*" >&2; exit 1; }

cat >"$work/Prog" <<'PROGRAM'
#!/bin/sh
case $1 in
--version) echo "Prog 9.8.7" ;;
--help) cat <<'HELP'
usage: Prog [--quiet] FILE
       Prog --fetch [--if-older HOURS]

Reads FILE. A line of prose
.that begins with a dot and one with a back\slash.

  --quiet          say nothing
  --fetch          fetch first
                   (a second line)
'quoted' table row
HELP
;;
esac
PROGRAM
chmod +x "$work/Prog"
cat >"$work/prog.1.in" <<'TEMPLATE'
.TH PROG 1 "@DATE@" "Prog @VERSION@" "User Commands"
.SH NAME
prog \- a fixture
@HELP@
.SH SEE ALSO
.BR other (1)
TEMPLATE

"$generator" "$work/Prog" prog "$work/prog.1.in" "May 2030" "$work/prog.1.gz"
gzip -t "$work/prog.1.gz" || fail "the page is not gzipped"
warnings=$(MANWIDTH=100 man --warnings -l "$work/prog.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man warns: $warnings"
page=$(MANWIDTH=100 man -l "$work/prog.1.gz" 2>/dev/null)
expect() { grep -qxF -- "$1" <<<"$page" || fail "the page lacks the line '$1':"$'\n'"$page"; }
expect "SYNOPSIS"
expect "       prog [--quiet] FILE"
expect "       prog --fetch [--if-older HOURS]"
expect "       Reads FILE. A line of prose .that begins with a dot and one with a back\\slash."
expect "         --quiet          say nothing"
expect "                          (a second line)"
expect "       'quoted' table row"
expect "       other(1)"
grep -qF "Prog 9.8.7" <<<"$page" || fail "the page does not tell the version"
grep -qF "May 2030" <<<"$page" || fail "the page does not tell the date"
! grep -qF "@" <<<"$page" || fail "a placeholder is left: $page"
echo "help_to_man: the fixture's help became its page"
