#!/usr/bin/env bash
# The Debian packages from CPack, one an install component: every file that
# "cmake --install" installs lands in exactly one package, the right one, and
# nothing else does but each package's copyright, changelog and lintian
# overrides; each has its name, version, section, the binary's architecture,
# a Depends line that names the package of every shared library its binaries
# need and what dpkg-shlibdeps cannot see; lintian finds no error and no
# warning in any; no binary has a run path; the unpacked tool gives the same
# bytes as the built one, and the unpacked Python module and GNU Radio block
# import with the unpacked libraries. Skipped (status 77) where there is no
# dpkg, and after every other check where there is no lintian.
#
#   check_package.sh BUILD_DIR VERSION ARCHITECTURE MAKE_TONE BUILT_WAVROT
# VERSION is the packages' (upstream-revision); ARCHITECTURE is Debian's name
# of the binary's (amd64, arm64, ppc64el).
set -euo pipefail
build=$1 version=$2 arch=$3 make_tone=$4 built_wavrot=$5
fail() { echo "FAIL: $*" >&2; exit 1; }

if ! command -v dpkg-deb >/dev/null; then
  echo "SKIP: no dpkg-deb here, so no Debian package"
  exit 77
fi
multiarch=$(dpkg-architecture -a"$arch" -qDEB_HOST_MULTIARCH 2>/dev/null)

# Each package: its section, what its Depends line must hold beyond what
# dpkg-shlibdeps finds, and the installed paths under usr/ it holds (an
# extended regular expression). A manual page is installed gzipped.
declare -A section=([wavrot]=sound [libwavrot1]=libs [libwavrot-dev]=libdevel [python3-wavrot]=python
                    [gr-wavrot]=comm)
declare -A depends_on=([wavrot]="" [libwavrot1]=""
                       [libwavrot-dev]="libwavrot1 (= $version)"
                       [python3-wavrot]="libwavrot1 (>= $version), python3-numpy"
                       [gr-wavrot]="libwavrot1 (>= $version), gnuradio")
libdir="lib(/$multiarch)?"
declare -A holds=(
  [wavrot]='bin/wavrot|share/man/man1/.*|share/doc/wavrot/.*'
  [libwavrot1]="$libdir/libwavrot\.so\.1(\..*)?"
  [libwavrot-dev]="include/wavrot/.*|$libdir/(libwavrot\.(so|a)|pkgconfig/wavrot\.pc|cmake/wavrot/.*)|share/man/man3/.*"
  [python3-wavrot]='lib/python3/dist-packages/wavrot\.[^/]*\.so'
  [gr-wavrot]="$libdir/(libgnuradio-wavrot\.so.*|cmake/gnuradio-wavrot/.*)|include/gnuradio/wavrot/.*|lib/python3/dist-packages/gnuradio/wavrot/.*|share/gnuradio/grc/blocks/wavrot_rotator_cc\.block\.yml|share/doc/gr-wavrot/examples/.*"
)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/wavrot-package-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# What the install puts under /usr, manual pages gzipped as in a package.
DESTDIR=$scratch/installed cmake --install "$build" --prefix /usr >/dev/null
installed=$(cd "$scratch/installed" && find usr ! -type d | sed -E 's|^(usr/share/man/man[^/]+/.*)|\1.gz|' | sort)

# -B keeps the packages and CPack's staging trees out of the build directory.
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack -G DEB failed"; }
debs=("$scratch"/out/*.deb)
[[ -f ${debs[0]} ]] || fail "cpack made no package"

# The package holding each shared library built here, by soname.
mkdir "$scratch/root"
declare -A soname_owner=()
for deb in "${debs[@]}"; do
  package=$(dpkg-deb -f "$deb" Package)
  dpkg-deb -x "$deb" "$scratch/root/$package"
  while IFS= read -r -d '' file; do
    soname=$( (readelf -d "$file" 2>/dev/null || true) | sed -nE 's/.*\(SONAME\).*\[(.*)\]/\1/p')
    [[ -z $soname ]] || soname_owner[$soname]=$package
  done < <(find "$scratch/root/$package" -type f -print0)
done

packaged=""
for deb in "${debs[@]}"; do
  field() { dpkg-deb -f "$deb" "$1"; }
  package=$(field Package)
  [[ -n ${holds[$package]-} ]] || fail "cpack made a package $package, which is none of ${!holds[*]}"
  [[ $(basename "$deb") == "${package}_${version}_$arch.deb" ]] || fail "$(basename "$deb"): not ${package}_${version}_$arch.deb"
  [[ $(field Version) == "$version" ]] || fail "$package: Version: $(field Version), not $version"
  [[ $(field Architecture) == "$arch" ]] || fail "$package: Architecture: $(field Architecture)"
  [[ $(field Section) == "${section[$package]}" ]] || fail "$package: Section: $(field Section), not ${section[$package]}"
  [[ $(field Source) == wavrot ]] || fail "$package: Source: $(field Source)"
  [[ $(field Maintainer) =~ ^[^\<]+\ \<[^@]+@[^\>]+\>$ ]] || fail "$package: Maintainer: $(field Maintainer)"
  [[ -n $(field Description) ]] || fail "$package: no Description"

  files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | sort)
  doc=usr/share/doc/$package
  for own in copyright changelog.Debian.gz; do
    grep -qx "$doc/$own" <<<"$files" || fail "$package: no $doc/$own"
  done
  changelog_top=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - "./$doc/changelog.Debian.gz" | gzip -dc | head -n 1)
  [[ $changelog_top == "wavrot ($version) "* ]] || fail "$package: the changelog begins '$changelog_top', not with $version"
  debian_own="$doc/(copyright|changelog\.Debian\.gz)|usr/share/lintian/overrides/$package"
  stray=$(grep -vxE "usr/(${holds[$package]})|$debian_own" <<<"$files" || true)
  [[ -z $stray ]] || fail "$package holds files that belong elsewhere:"$'\n'"$stray"
  packaged+=$(grep -vxE "$debian_own" <<<"$files" || true)$'\n'

  # Every library a binary needs comes from a package on the Depends line
  # (one built here, or the system's), or the binary breaks without it. An
  # entry of the table without a version may have any.
  depends=$(field Depends)
  while IFS= read -r entry; do
    [[ -z $entry || ", $depends, " == *", $entry, "* || ", $depends, " == *", $entry ("* ]] ||
      fail "$package: Depends: $depends; it lacks $entry"
  done < <(sed 's/, /\n/g' <<<"${depends_on[$package]}")
  depends_names=" $(sed -E 's/\([^)]*\)//g; s/[,|]/ /g' <<<"$depends" | xargs) "
  while IFS= read -r -d '' file; do
    # Under /usr the loader finds every library where it looks anyway; a run
    # path could only send it elsewhere.
    ! (readelf -d "$file" 2>/dev/null || true) | grep -qE '\((RPATH|RUNPATH)\)' || fail "$package: ${file#"$scratch/root/$package/"} has a run path"
    for library in $(readelf -d "$file" 2>/dev/null | sed -nE 's/.*\(NEEDED\).*\[(.*)\]/\1/p'); do
      owner=${soname_owner[$library]-}
      [[ -n $owner ]] || owner=$(dpkg -S "*/$multiarch/$library" 2>/dev/null | head -n 1 | cut -d: -f1 || true)
      [[ -n $owner ]] || fail "$package: no package holds $library"
      # A library's shlibs may name a virtual package its owner provides
      # (libspdlog1.10 provides libspdlog1.10-fmt9, the build for fmt 9).
      provided=$(dpkg-query -W -f='${Provides}' "$owner" 2>/dev/null | sed -E 's/\([^)]*\)//g; s/,/ /g' || true)
      satisfied=false
      for name in "$owner" $provided; do
        [[ $name != "$package" && $depends_names != *" $name "* ]] || satisfied=true
      done
      $satisfied || fail "$package: Depends: $depends; it lacks $owner, which holds $library"
    done
  done < <(find "$scratch/root/$package" -type f -print0)
done
packaged=$(grep -v '^$' <<<"$packaged" | sort)
[[ $packaged == "$installed" ]] ||
  fail "the packages hold, besides their copyright and changelog:"$'\n'"$packaged"$'\n'"but the install gives:"$'\n'"$installed"

binary=$scratch/root/wavrot/usr/bin/wavrot
[[ -x $binary ]] || fail "usr/bin/wavrot is not executable"
# The architecture is the binary's own, in a cross build too: that
# architecture's C library is built for the same machine.
machine() { readelf -h "$1" | sed -n 's/^ *Machine: *//p'; }
[[ $(machine "$binary") == "$(machine "/usr/lib/$multiarch/libc.so.6")" ]] ||
  fail "Architecture: $arch, whose C library is built for $(machine "/usr/lib/$multiarch/libc.so.6"), but the binary for $(machine "$binary")"
source "$(dirname "$0")/same_output.sh"
expect_same_output unpacked "$binary" -3000 8000 1.5 abcde

# The module, with no run path, loads the packaged libwavrot.so.1 from the
# library's directory, as it does from /usr/lib/<multiarch> once installed,
# into Debian's python3, which the package is for. A sanitized build's module
# needs the sanitizer's runtime loaded first.
python=/usr/bin/python3
if [[ -d $scratch/root/python3-wavrot ]] && "$python" -c 'import numpy' 2>/dev/null; then
  module=$(find "$scratch/root/python3-wavrot" -name 'wavrot*.so')
  preload=$(readelf -d "$module" | sed -nE 's/.*\(NEEDED\).*\[(libasan\.so\.[0-9]+)\]/\1/p')
  module_version=$(LD_PRELOAD=$preload ASAN_OPTIONS=detect_leaks=0 \
    LD_LIBRARY_PATH=$scratch/root/libwavrot1/usr/lib/$multiarch PYTHONPATH=$(dirname "$module") \
    "$python" -c 'import wavrot; print(wavrot.__version__)') || fail "the packaged module does not import"
  [[ $version == "$module_version"-* ]] || fail "the packaged module is version $module_version, the packages $version"
fi

# The block's package imports into GNU Radio's Python beside the system's
# gnuradio package, its module loading the unpacked libraries, as it loads
# the installed ones from /usr/lib/<multiarch>.
if [[ -d $scratch/root/gr-wavrot ]]; then
  loaded=$(LD_LIBRARY_PATH=$scratch/root/libwavrot1/usr/lib/$multiarch:$scratch/root/gr-wavrot/usr/lib/$multiarch \
    PYTHONPATH=$scratch/root/gr-wavrot/usr/lib/python3/dist-packages PYTHONDONTWRITEBYTECODE=1 GR_DONT_LOAD_PREFS=1 \
    "$python" -c '
from gnuradio import wavrot
wavrot.rotator_cc(1.0)
print(wavrot.__file__)
print("\n".join({line.split()[-1] for line in open("/proc/self/maps") if "wavrot" in line}))') ||
    fail "the packaged block does not import"
  for file in libwavrot.so.1 libgnuradio-wavrot.so.1 wavrot_python.cpython __init__.py; do
    grep -q "^$scratch/root/[^/]*/usr/.*/$file" <<<"$loaded" || fail "the block did not load the packaged $file:"$'\n'"$loaded"
  done
  outside=$(grep -v "^$scratch/root/" <<<"$loaded" || true)
  [[ -z $outside ]] || fail "the block loaded files outside the packages:"$'\n'"$outside"
fi

names=$(for deb in "${debs[@]}"; do basename "$deb"; done | xargs)
if ! command -v lintian >/dev/null; then
  echo "SKIP: packages ok ($names), but no lintian here to check them"
  exit 77
fi
# Debian's checks: any error or warning fails.
if ! lintian --allow-root --fail-on error,warning "${debs[@]}" >"$scratch/lintian.log" 2>&1 ||
  grep -qE '^[EW]: ' "$scratch/lintian.log"; then
  cat "$scratch/lintian.log" >&2
  fail "lintian finds errors or warnings in $names"
fi
echo "packages ok, lintian clean: $names"
