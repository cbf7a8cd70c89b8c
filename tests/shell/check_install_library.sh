#!/usr/bin/env bash
# "cmake --install" of the library: each component (tool, library,
# development) holds exactly its files, everything goes under the prefix,
# and a C program built through pkg-config (shared and static) and a C++
# program built through find_package(wavrot) run against the installed
# library and rotate frames as the built tool does.
#
#   check_install_library.sh BUILD_DIR LIBDIR CC CXX TOOLCHAIN_FILE SANITIZE MAKE_TONE BUILT_WAVROT
# LIBDIR is CMAKE_INSTALL_LIBDIR; TOOLCHAIN_FILE is empty for a native build.
set -euo pipefail
build=$1 libdir=$2 cc=$3 cxx=$4 toolchain=$5 sanitize=$6 make_tone=$7 built_wavrot=$8
fail() { echo "FAIL: $*" >&2; exit 1; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/wavrot-install-library.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
flags=()
[[ $sanitize == ON ]] && flags=(-fsanitize=address,undefined)

# --- each component into a prefix of its own: exactly its files
declare -A expected
expected[tool]="bin/wavrot share/doc/wavrot/README.md share/doc/wavrot/docs/benchmarks.md
  share/doc/wavrot/docs/design.md share/doc/wavrot/docs/testing.md share/man/man1/wavrot.1"
expected[library]="$libdir/libwavrot.so.1 $libdir/libwavrot.so.1.1.0"
pages=$(for f in wavrot wavrot_kernel wavrot_kernel_name wavrot_rate_from_text wavrot_rotate wavrot_rotator_create \
  wavrot_rotator_destroy wavrot_rotator_get_phase wavrot_rotator_get_phase_step wavrot_rotator_set_phase \
  wavrot_rotator_set_rate wavrot_set_kernel wavrot_version; do echo "share/man/man3/$f.3"; done)
expected[development]="include/wavrot/wavrot.h $libdir/libwavrot.so $libdir/libwavrot.a $libdir/pkgconfig/wavrot.pc
  $libdir/cmake/wavrot/wavrot-config.cmake $libdir/cmake/wavrot/wavrot-config-version.cmake
  $libdir/cmake/wavrot/wavrot-targets.cmake $libdir/cmake/wavrot/wavrot-targets-CONFIG.cmake $pages"
for component in tool library development; do
  root=$scratch/$component
  # Installed below a DESTDIR, so that a path outside the prefix shows up
  # beside it instead of landing in the system.
  DESTDIR=$root cmake --install "$build" --prefix /opt/wavrot --component "$component" >"$scratch/install.log" 2>&1 ||
    { cat "$scratch/install.log" >&2; fail "cmake --install --component $component failed"; }
  outside=$(cd "$root" && find . ! -type d ! -path './opt/wavrot/*')
  [[ -z $outside ]] || fail "component $component installed outside the prefix: $outside"
  got=$(cd "$root/opt/wavrot" && find . ! -type d | sed 's|^\./||; s|wavrot-targets-[a-z]*\.cmake$|wavrot-targets-CONFIG.cmake|' | sort)
  want=$(tr -s ' \n' '\n' <<<"${expected[$component]}" | sed '/^$/d' | sort)
  [[ $got == "$want" ]] || fail "component $component holds"$'\n'"$got"$'\n'"instead of"$'\n'"$want"
done
[[ $(readlink "$scratch/library/opt/wavrot/$libdir/libwavrot.so.1") == libwavrot.so.1.1.0 ]] ||
  fail "libwavrot.so.1 does not lead to libwavrot.so.1.1.0"
soname=$(readelf -d "$scratch/library/opt/wavrot/$libdir/libwavrot.so.1.1.0" | sed -nE 's/.*\(SONAME\).*\[(.*)\]/\1/p')
[[ $soname == libwavrot.so.1 ]] || fail "soname $soname"

# --- everything into one prefix, where the programs are built
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }
while IFS= read -r file; do
  [[ $file == "$prefix"/* ]] || fail "installed outside the prefix: $file"
done <"$build/install_manifest.txt"

# Rotates standard input's frames at the rate of argv[1] to standard output,
# in calls of an odd number of frames.
cat >"$scratch/consumer.c" <<'C'
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wavrot/wavrot.h>
int main(int argc, char** argv) {
  if (argc < 2 || strcmp(wavrot_version(), "1.1.0") != 0) return 2;
  wavrot_rotator* rotator = wavrot_rotator_create(wavrot_rate_from_text(argv[1], strlen(argv[1])));
  static float samples[2 * 999];
  size_t frames;
  while ((frames = fread(samples, 8, 999, stdin)) > 0) {
    if (wavrot_rotate(rotator, samples, samples, frames) != WAVROT_OK) return 3;
    fwrite(samples, 8, frames, stdout);
  }
  wavrot_rotator_destroy(rotator);
  return 0;
}
C
cat >"$scratch/consumer.cpp" <<'CXX'
#include <wavrot/wavrot.h>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>
int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string in(std::istreambuf_iterator<char>(std::cin), {});
  std::string out(in.size() / 8 * 8, '\0');
  wavrot_rotator* rotator = wavrot_rotator_create(wavrot_rate_from_text(argv[1], std::strlen(argv[1])));
  if (wavrot_rotate(rotator, in.data(), &out[0], in.size() / 8) != WAVROT_OK) return 3;
  wavrot_rotator_destroy(rotator);
  std::cout << out;
  return 0;
}
CXX
mkdir "$scratch/cmake_consumer"
cat >"$scratch/cmake_consumer/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(consumer LANGUAGES CXX)
find_package(wavrot 1.1 REQUIRED)
add_executable(consumer $scratch/consumer.cpp)
target_link_libraries(consumer PRIVATE wavrot::wavrot)
CMAKE

export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
"$cc" "${flags[@]}" $(pkg-config --cflags wavrot) "$scratch/consumer.c" -o "$scratch/c_shared" \
  $(pkg-config --libs wavrot) -Wl,-rpath,"$prefix/$libdir" || fail "the C program did not build through pkg-config"
static_libs=$(pkg-config --static --libs wavrot)
"$cc" "${flags[@]}" $(pkg-config --cflags wavrot) "$scratch/consumer.c" -o "$scratch/c_static" \
  ${static_libs/-lwavrot/$prefix/$libdir/libwavrot.a} || fail "the C program did not build against libwavrot.a"
! readelf -d "$scratch/c_static" | grep -q 'libwavrot' || fail "the static build needs libwavrot.so"
configure=(cmake -S "$scratch/cmake_consumer" -B "$scratch/cmake_build" -DCMAKE_PREFIX_PATH="$prefix"
           -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="${flags[*]}")
[[ -n $toolchain ]] && configure+=(--toolchain "$toolchain")
"${configure[@]}" >"$scratch/consumer.log" 2>&1 && cmake --build "$scratch/cmake_build" >>"$scratch/consumer.log" 2>&1 ||
  { cat "$scratch/consumer.log" >&2; fail "the C++ program did not build through find_package(wavrot)"; }

# The tool's frames of a tone with a few bytes after them, and the programs'.
"$make_tone" "$scratch/rec.wav" 1000 48000 0.05 0.5
printf 'abc' >>"$scratch/rec.wav"
for rate in 2.5 -1e9 nan.; do
  mkdir -p "$scratch/tool"
  cp "$scratch/rec.wav" "$scratch/tool/"
  echo "$rate" >"$scratch/tool/df.txt"
  (cd "$scratch/tool" && "$built_wavrot" rec.wav) || fail "the built wavrot failed"
  tail -c +45 "$scratch/tool/rec_rot.wav" >"$scratch/expected"
  for program in c_shared c_static cmake_build/consumer; do
    tail -c +45 "$scratch/rec.wav" | "$scratch/$program" "$rate" >"$scratch/got" ||
      fail "$program failed with status $? at rate $rate"
    cmp "$scratch/got" "$scratch/expected" || fail "$program rotated otherwise than the tool at rate $rate"
  done
done
echo "the library installs by component and builds C and C++ programs: $prefix"
