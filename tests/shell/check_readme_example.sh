#!/usr/bin/env bash
# The C example of the README ("From code") builds as written against the
# built library and prints what the README shows after it.
#
#   check_readme_example.sh SOURCE_DIR LIBRARY_DIR CC SANITIZE
# LIBRARY_DIR holds the built libwavrot.so.
set -euo pipefail
source_dir=$1 library_dir=$2 cc=$3 sanitize=$4
fail() { echo "FAIL: $*" >&2; exit 1; }

# The section's first block of each language, fences left out.
block() {
  awk -v fence='```'"$1" '/^## / { section = ($0 == "## From code") } section && $0 == fence { inside = 1; next }
       inside && /^```$/ { exit } inside { print }' "$source_dir/README.md"
}
example=$(block c)
shown=$(block text)
[[ $example == *wavrot_rotate* ]] || fail "no C example in the README's \"From code\":"$'\n'"$example"
[[ -n $shown ]] || fail "no output shown after the README's C example"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/wavrot-readme-example.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
printf '%s\n' "$example" >"$scratch/example.c"
flags=(-std=c11 -Wall -Wextra -Wpedantic -Werror)
[[ $sanitize == ON ]] && flags+=(-fsanitize=address,undefined)
"$cc" "${flags[@]}" -I"$source_dir/include" "$scratch/example.c" -o "$scratch/example" \
  -L"$library_dir" -lwavrot -Wl,-rpath,"$library_dir" || fail "the README's example does not build"
printed=$("$scratch/example") || fail "the README's example ended with status $?"
[[ $printed == "$shown" ]] || fail "the README's example printed"$'\n'"$printed"$'\n'"instead of"$'\n'"$shown"
echo "the README's C example builds and prints what the README shows"
