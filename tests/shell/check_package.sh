#!/usr/bin/env bash
# The Debian package from CPack: its name and control fields, an architecture
# that is the binary's, a Depends line that names the package of every shared
# library the binary needs, exactly the files it should hold, and an
# unpacked binary that gives the same bytes as the built one. Skipped
# (status 77) where there is no dpkg.
#
#   check_package.sh BUILD_DIR VERSION ARCHITECTURE MAKE_TONE BUILT_WAVROT
# ARCHITECTURE is Debian's name of the binary's (amd64, arm64, ppc64el).
set -euo pipefail
build=$1 version=$2 arch=$3 make_tone=$4 built_wavrot=$5
fail() { echo "FAIL: $*" >&2; exit 1; }

if ! command -v dpkg-deb >/dev/null; then
  echo "SKIP: no dpkg-deb here, so no Debian package"
  exit 77
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/wavrot-package-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# -B keeps the package and CPack's staging tree out of the build directory.
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack -G DEB failed"; }
deb=$scratch/out/wavrot_${version}_$arch.deb
[[ -f $deb ]] || fail "no $(basename "$deb"); cpack made: $(cd "$scratch/out" && ls)"

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == wavrot ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version), the project is at $version"
[[ $(field Architecture) == "$arch" ]] || fail "Architecture: $(field Architecture)"
[[ -n $(field Maintainer) ]] || fail "no Maintainer"
[[ -n $(field Description) ]] || fail "no Description"

files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }' | sort)
expected=$(printf '%s\n' ./usr/bin/wavrot ./usr/share/doc/wavrot/README.md ./usr/share/doc/wavrot/docs/benchmarks.md \
  ./usr/share/doc/wavrot/docs/design.md ./usr/share/doc/wavrot/docs/testing.md ./usr/share/man/man1/wavrot.1 | sort)
[[ $files == "$expected" ]] || fail "the package holds"$'\n'"$files"$'\n'"instead of"$'\n'"$expected"

dpkg-deb -x "$deb" "$scratch/root"
binary=$scratch/root/usr/bin/wavrot
[[ -x $binary ]] || fail "usr/bin/wavrot is not executable"

# The architecture is the binary's own, in a cross build too: that
# architecture's C library is built for the same machine.
multiarch=$(dpkg-architecture -a"$arch" -qDEB_HOST_MULTIARCH 2>/dev/null)
machine() { readelf -h "$1" | sed -n 's/^ *Machine: *//p'; }
[[ $(machine "$binary") == "$(machine "/usr/lib/$multiarch/libc.so.6")" ]] ||
  fail "Architecture: $arch, whose C library is built for $(machine "/usr/lib/$multiarch/libc.so.6"), but the binary for $(machine "$binary")"

# Every library the binary needs must come from a package on the Depends
# line, or the tool breaks on a machine without that package.
depends=$(field Depends)
[[ -n $depends ]] || fail "no Depends line"
depends_names=" $(sed -E 's/\([^)]*\)//g; s/[,|]/ /g' <<<"$depends" | xargs) "
for library in $(readelf -d "$binary" | sed -nE 's/.*\(NEEDED\).*\[(.*)\]/\1/p'); do
  owner=$(dpkg -S "*/$multiarch/$library" 2>/dev/null | head -n 1 | cut -d: -f1 || true)
  [[ -n $owner ]] || fail "no installed package holds $library"
  [[ $depends_names == *" $owner "* ]] || fail "Depends: $depends; it lacks $owner, which holds $library"
done

source "$(dirname "$0")/same_output.sh"
expect_same_output unpacked "$binary" -3000 8000 1.5 abcde
echo "package ok: $(basename "$deb"), Depends: $depends"
