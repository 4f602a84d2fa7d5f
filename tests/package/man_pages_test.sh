#!/usr/bin/env bash
# Checks the manual pages built from man/: man shows each without a warning of groff or man,
# each has the sections a reader looks for, and names every option its program's --help names.
#
# usage: man_pages_test.sh MAN_DIR PROGRAM=EXECUTABLE...
set -uo pipefail
man_dir=${1:?usage: man_pages_test.sh MAN_DIR PROGRAM=EXECUTABLE...}
shift

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/cogitron-man.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

sections=(NAME SYNOPSIS DESCRIPTION OPTIONS FILES ENVIRONMENT "EXIT STATUS" EXAMPLES "SEE ALSO")
programs=()
for argument in "$@"; do
  program=${argument%%=*}
  executable=${argument#*=}
  programs+=("$program")
  page="$man_dir/$program.1"
  if [ ! -f "$page" ] || [ ! -f "$page.gz" ]; then fail "$program.1 or $program.1.gz was not built"; continue; fi
  # Wide lines, so that no option is hyphenated or broken; U+2010 hyphens read as '-'.
  LC_ALL=C.UTF-8 MANWIDTH=400 man --warnings -E UTF-8 -l "$page.gz" >"$scratch/page" 2>"$scratch/warnings"
  status=$?
  [ "$status" -eq 0 ] || fail "man -l $program.1.gz exits $status"
  if [ -s "$scratch/warnings" ]; then
    fail "man --warnings on $program.1.gz: $(cat "$scratch/warnings")"
  fi
  sed -i 's/\xe2\x80\x90/-/g' "$scratch/page"
  head -n 1 "$scratch/page" | grep -q "^$program(1)" || fail "$program.1 is not headed $program(1)"
  for section in "${sections[@]}"; do
    grep -qx "$section" "$scratch/page" || fail "$program.1 has no $section section"
  done
  "$executable" --help >"$scratch/help" 2>&1 || fail "$program --help exits non-zero"
  for option in $(grep -o -- '--[a-z][a-z-]*' "$scratch/help" | sort -u); do
    grep -q -- "$option" "$scratch/page" || fail "$program.1 does not name $option, which $program --help names"
  done
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "the manual pages of ${programs[*]} show without warnings and name every option"
