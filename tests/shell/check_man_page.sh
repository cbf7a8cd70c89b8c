#!/usr/bin/env bash
# The manual page renders without a single warning from man, in the C locale
# and in UTF-8, at the usual 80 columns and at a narrower 60, and has the
# sections a reader looks for: those of a command unless others are named.
#
#   check_man_page.sh MAN_PAGE [SECTION...]
set -euo pipefail
page=$1
shift
sections=("$@")
((${#sections[@]} > 0)) || sections=(NAME SYNOPSIS DESCRIPTION "EXIT STATUS" FILES EXAMPLES "SEE ALSO")
fail() { echo "FAIL: $*" >&2; exit 1; }

command -v man >/dev/null || fail "man not found: install man-db (scripts/install_deps.sh)"

for locale in C C.UTF-8; do
  for width in 80 60; do
    warnings=$(LC_ALL=$locale MANWIDTH=$width man --warnings -l "$page" 2>&1 >/dev/null) ||
      fail "man could not render $page (LC_ALL=$locale, MANWIDTH=$width): $warnings"
    [[ -z $warnings ]] || fail "man warns about $page (LC_ALL=$locale, MANWIDTH=$width):"$'\n'"$warnings"
  done
done

rendered=$(LC_ALL=C MANWIDTH=80 man -l "$page" 2>/dev/null)
for section in "${sections[@]}"; do
  grep -qx "$section" <<<"$rendered" || fail "$page has no section $section"
done
echo "man page renders cleanly: $page"
