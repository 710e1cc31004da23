#!/usr/bin/env bash
# help-to-man.sh PROGRAM COMMAND TEMPLATE DATE OUTPUT
#
# Writes the manual page of COMMAND (the name a person types, which may differ
# from PROGRAM's own) to OUTPUT, gzipped without a timestamp. The page is
# TEMPLATE, a roff source with the sections --help does not hold, in which
#   @HELP@     becomes the SYNOPSIS (the usage lines) and the DESCRIPTION (the
#              rest of PROGRAM --help: prose filled, indented lines as shown),
#   @VERSION@  the version PROGRAM --version tells,
#   @DATE@     DATE.
# The help text is the program's own at build time, so the page cannot tell
# other options than the program takes.
set -euo pipefail
program=$1 command=$2 template=$3 date=$4 output=$5

# Neither answer looks for a device; CE_DEVICE=none makes sure none is started.
help=$(CE_DEVICE=none "$program" --help)
version=$(CE_DEVICE=none "$program" --version | sed -n '1s/.* //p')
[ -n "$help" ] && [ -n "$version" ] || {
  echo "help-to-man: $program gave no --help or --version" >&2
  exit 1
}

printf '%s\n' "$help" | awk -v command="$command" '
  # Backslashes and a leading control character taken literally.
  function text(s) {
    gsub(/\\/, "\\e", s)
    if (s ~ /^[.\047]/) s = "\\&" s
    return s
  }
  # Every hyphen of an option or a command line is a minus.
  function code(s) { s = text(s); gsub(/-/, "\\-", s); return s }
  # In prose only the hyphens that begin a word (an option named in it).
  function prose(s,   out, i, c, prev) {
    s = text(s); out = ""; prev = " "
    for (i = 1; i <= length(s); i++) {
      c = substr(s, i, 1)
      if (c == "-" && (prev ~ /[ [(|,\/]/ || (prev == "-" && word_start))) {
        out = out "\\-"; word_start = 1
      } else {
        out = out c; word_start = 0
      }
      prev = c
    }
    return out
  }
  # Indented lines (tables of options or commands) as the program shows
  # them, the others filled.
  function flush(   i, verbatim) {
    if (n == 0) return
    if (!described) { print ".SH DESCRIPTION"; described = 1 } else print ".PP"
    verbatim = 0
    for (i = 1; i <= n; i++) {
      if (para[i] ~ /^[ \t]/) {
        if (!verbatim) { print ".nf"; verbatim = 1 }
        print code(para[i])
      } else {
        if (verbatim) { print ".fi"; verbatim = 0 }
        print prose(para[i])
      }
    }
    if (verbatim) print ".fi"
    n = 0
  }
  # The first paragraph holds the usage lines; each names the program first.
  !synopsis_done && /^$/ { if (synopsis) synopsis_done = 1; next }
  !synopsis_done {
    line = $0
    sub(/^[ \t]*([Uu]sage:|or:)?[ \t]*/, "", line)
    if (!synopsis) { print ".SH SYNOPSIS"; synopsis = 1 } else print ".br"
    rest = line; sub(/^[^ ]*/, "", rest); sub(/^ +/, "", rest)
    print ".B " command
    if (rest != "") print code(rest)
    next
  }
  /^$/ { flush(); next }
  { para[++n] = $0 }
  END { flush() }
' >"$output.help"

awk -v generated="$output.help" -v version="$version" -v date="$date" '
  $0 == "@HELP@" { while ((getline line <generated) > 0) print line; next }
  { gsub(/@VERSION@/, version); gsub(/@DATE@/, date); print }
' "$template" | gzip -9n >"$output"
rm -f "$output.help"
