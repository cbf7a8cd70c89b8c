#!/usr/bin/env bash
# Builds wavrot and runs the whole test suite:
#   1. the Release build in build/ and every test but the long ones;
#   2. the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer
#      in build-asan/ (the big differential test cut down to fit the time);
#   3. on x86-64, the build for aarch64 in build-aarch64/ (Debian's cross
#      compiler), every test but the long ones under qemu-aarch64 (the big
#      differential tests cut down for emulation), and the tool's outputs of
#      the two builds compared byte for byte;
#   4. a bounded run of each fuzz target (fuzz/run.sh, clang in build-fuzz/);
#   5. the long tests (ctest label "long": an input beyond 4 GiB), when the
#      temporary directory has the room.
# WAVROT_FUZZ_SECONDS sets the fuzz time per target (default 25; 0 skips it).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_deps.sh
jobs=$(nproc)

echo "==> Release build, all tests but the long ones"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" -LE long

echo "==> the same tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWAVROT_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs"
WAVROT_DIFFERENTIAL_FRAMES=200000 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE long

if [[ $(uname -m) == x86_64 ]]; then
  echo "==> aarch64: cross build, the same tests under qemu-aarch64, outputs against the x86-64 build"
  cmake -S . -B build-aarch64 --toolchain cmake/aarch64-linux-gnu.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build-aarch64 -j "$jobs"
  WAVROT_DIFFERENTIAL_FRAMES=200000 ctest --test-dir build-aarch64 --output-on-failure -j "$jobs" -LE long
  bash tests/shell/compare_platforms.sh build/tests/mixed_recording build/wavrot build-aarch64/wavrot
fi

fuzz_seconds=${WAVROT_FUZZ_SECONDS:-25}
if ((fuzz_seconds > 0)); then
  echo "==> fuzzing, $fuzz_seconds s per target"
  bash fuzz/run.sh "$fuzz_seconds"
fi

echo "==> long tests"
temporary=${TMPDIR:-/tmp}
needed_kib=$((6 * 1024 * 1024))
free_kib=$(df -Pk "$temporary" | awk 'NR == 2 { print $4 }')
if ((free_kib >= needed_kib)); then
  ctest --test-dir build --output-on-failure -L long
else
  echo "long tests skipped: they need $((needed_kib / 1024)) MiB free in $temporary, which has $((free_kib / 1024)) MiB"
fi
