#!/usr/bin/env bash
# Builds wavrot and runs the whole test suite:
#   1. the Release build in build/ and every test but the long ones;
#   2. the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer
#      in build-asan/ (the big differential test cut down to fit the time);
#   3. a bounded run of each fuzz target (fuzz/run.sh, clang in build-fuzz/);
#   4. the long tests (ctest label "long": an input beyond 4 GiB), when the
#      temporary directory has the room.
# WAVROT_FUZZ_SECONDS sets the fuzz time per target (default 25; 0 skips it).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_deps.sh
jobs=$(nproc)

echo "==> Release build, all tests but the long ones"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DWAVROT_REQUIRE_VECTOR_KERNELS=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" -LE long

echo "==> the same tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWAVROT_SANITIZE=ON -DWAVROT_REQUIRE_VECTOR_KERNELS=ON >/dev/null
cmake --build build-asan -j "$jobs"
WAVROT_DIFFERENTIAL_FRAMES=200000 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE long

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
