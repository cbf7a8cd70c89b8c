#!/usr/bin/env bash
# Builds wavrot and runs the whole test suite:
#   1. the Release build in build/ and every test but the long ones;
#   2. the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer
#      in build-asan/ (the big differential test cut down to fit the time);
#      this and the suites after it leave out the tests labelled "source",
#      which check the source tree (the proofs, the documents, the manual
#      pages, configuring) the same whatever the build, and run in 1;
#   3. the Release build with clang in build-clang/ and every test but the
#      long ones, so that the whole tree keeps building with clang;
#   4. on x86-64, the builds for aarch64 and ppc64el in build-aarch64/ and
#      build-ppc64el/ (Debian's cross compilers), every test but the long ones
#      under qemu (the big differential tests cut down for emulation; the two
#      suites side by side), and the tool's outputs of each against the
#      x86-64 build's, byte for byte;
#   5. a bounded run of each fuzz target (fuzz/run.sh, clang in build-fuzz/),
#      and beside it the long tests (ctest label "long": an input beyond
#      4 GiB), when the temporary directory has the room.
# WAVROT_FUZZ_SECONDS sets the fuzz time per target (default 25; 0 skips it).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

# Each stage's name and when it started; at the end (or at the failure that
# ends the run early), how long each took: until the next one started.
stage_names=() stage_starts=()
stage() {
  stage_names+=("$1")
  stage_starts+=("$SECONDS")
  echo "==> $1"
}
report_stages() {
  local ends=("${stage_starts[@]:1}" "$SECONDS") i
  echo "==> time per stage"
  for i in "${!stage_names[@]}"; do
    printf '%6d s  %s\n' $((ends[i] - stage_starts[i])) "${stage_names[i]}"
  done
  printf '%6d s  in all\n' "$SECONDS"
}
trap report_stages EXIT

# Every tier: the test tools, GNU Radio, and on x86-64 the cross compilers
# and qemu.
stage "what the tests need installed"
bash scripts/install_deps.sh cross

stage "Release build, all tests but the long ones"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" -LE long

stage "the same tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWAVROT_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs"
WAVROT_DIFFERENTIAL_FRAMES=200000 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE 'long|source'

stage "clang: Release build, all tests but the long ones"
cmake -S . -B build-clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-clang -j "$jobs"
ctest --test-dir build-clang --output-on-failure -j "$jobs" -LE 'long|source'

stage "Debug and clang -O0 builds of the tool: the kernel objects' symbols"
# Unoptimised code leaves the most weak copies in the kernel objects; building
# the tool runs the check that they export only their entry points.
cmake -S . -B build-debug -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=OFF >/dev/null
cmake --build build-debug -j "$jobs" --target wavrot
cmake -S . -B build-clang-O0 -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-g -O0" -DBUILD_TESTING=OFF >/dev/null
cmake --build build-clang-O0 -j "$jobs" --target wavrot

if [[ $(uname -m) == x86_64 ]]; then
  cross=(aarch64 ppc64el)
  declare -A toolchain=([aarch64]=aarch64-linux-gnu [ppc64el]=powerpc64le-linux-gnu)
  for name in "${cross[@]}"; do
    stage "$name: cross build"
    cmake -S . -B "build-$name" --toolchain "cmake/${toolchain[$name]}.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "build-$name" -j "$jobs"
  done
  # Under emulation two or three tests of minutes take most of a suite's time
  # while the other cores idle, so the suites run side by side, each into its
  # log, shown when both are done.
  stage "the same tests under qemu, both processors at once"
  pids=()
  for name in "${cross[@]}"; do
    WAVROT_DIFFERENTIAL_FRAMES=200000 ctest --test-dir "build-$name" --output-on-failure -j "$jobs" -LE 'long|source' \
      >"build-$name/emulated_tests.log" 2>&1 &
    pids+=($!)
  done
  failed=0
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  for name in "${cross[@]}"; do
    echo "==> $name: the tests under qemu"
    cat "build-$name/emulated_tests.log"
  done
  ((failed == 0)) || { echo "tests under emulation failed"; exit 1; }
  for name in "${cross[@]}"; do
    stage "$name: outputs against the x86-64 build"
    bash tests/shell/compare_platforms.sh build/tests/mixed_recording build/wavrot "build-$name/wavrot"
  done
fi

# The long tests, which mostly wait on the disk, run beside the fuzzing,
# which keeps the processors busy; the long tests' output comes after.
stage "long tests, and fuzzing beside them"
temporary=${TMPDIR:-/tmp}
needed_kib=$((6 * 1024 * 1024))
free_kib=$(df -Pk "$temporary" | awk 'NR == 2 { print $4 }')
long_pid=
if ((free_kib >= needed_kib)); then
  ctest --test-dir build --output-on-failure -L long >build/long_tests.log 2>&1 &
  long_pid=$!
else
  echo "long tests skipped: they need $((needed_kib / 1024)) MiB free in $temporary, which has $((free_kib / 1024)) MiB"
fi
fuzz_seconds=${WAVROT_FUZZ_SECONDS:-25}
if ((fuzz_seconds > 0)); then
  echo "fuzzing, $fuzz_seconds s per target"
  bash fuzz/run.sh "$fuzz_seconds"
fi
if [[ -n $long_pid ]]; then
  long_status=0
  wait "$long_pid" || long_status=$?
  echo "the long tests:"
  cat build/long_tests.log
  ((long_status == 0)) || { echo "long tests failed"; exit 1; }
fi
