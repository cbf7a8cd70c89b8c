#!/usr/bin/env bash
# "cmake --install" into a scratch prefix puts the tool, its manual page and
# the README with the documents it links to where a Unix user looks for
# them; the installed tool gives the same bytes as the built one, and man
# finds the page under the prefix.
#
#   check_install.sh BUILD_DIR MAKE_TONE BUILT_WAVROT
set -euo pipefail
build=$1 make_tone=$2 built_wavrot=$3
fail() { echo "FAIL: $*" >&2; exit 1; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/wavrot-install-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix

cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }
for file in bin/wavrot share/man/man1/wavrot.1 share/doc/wavrot/README.md; do
  [[ -f $prefix/$file ]] || fail "cmake --install did not install $file"
done
[[ -x $prefix/bin/wavrot ]] || fail "bin/wavrot is not executable"
# Every relative link of the installed README leads to an installed file.
readme=$prefix/share/doc/wavrot/README.md
source "$(dirname "$0")/doc_links.sh"
while IFS= read -r link; do
  [[ -f $(dirname "$readme")/$link ]] || fail "the installed README links to $link, which is not installed"
done < <(link_targets "$readme")

source "$(dirname "$0")/same_output.sh"
expect_same_output installed "$prefix/bin/wavrot" 1000 48000 2.5 abc

found=$(MANPATH=$prefix/share/man man -w wavrot 2>&1) || fail "man -w wavrot found nothing under the prefix: $found"
[[ $found == "$prefix/share/man/man1/wavrot.1" ]] || fail "man -w wavrot found $found"
echo "cmake --install works: $prefix"
