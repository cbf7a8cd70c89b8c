#!/usr/bin/env bash
# Configuring for a processor wavrot cannot run on stops with a message that
# says why: big-endian (s390x) or 32-bit (i686). A 64-bit little-endian
# processor without kernels of its own (riscv64) configures, with the portable
# kernel. clang compiles for any of them; CMake's checks of the compiler only
# compile, so no library of the target is needed (the host's MPFR stands in
# for riscv64's, and the tests are left out).
#   check_processors.sh SOURCE_DIR CMAKE
set -euo pipefail
source_dir=$1 cmake=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

if ! command -v clang++ >/dev/null; then
  echo "SKIP: no clang++ here to compile for other processors"
  exit 77
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/wavrot-processors.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Configures for PROCESSOR with clang's TARGET; prints CMake's output on one
# line, since CMake wraps messages, and returns CMake's status.
configure_for() {
  local target=$1 processor=$2 status=0
  "$cmake" -S "$source_dir" -B "$scratch/$processor" -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR="$processor" \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_COMPILER_TARGET="$target" \
    -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY -DBUILD_TESTING=OFF >"$scratch/$processor.log" 2>&1 || status=$?
  tr -s ' \n' ' ' <"$scratch/$processor.log"
  return "$status"
}

refused=(
  "s390x-linux-gnu s390x wavrot needs a little-endian processor"
  "i686-linux-gnu i686 wavrot needs a 64-bit processor"
)
for case in "${refused[@]}"; do
  read -r target processor reason <<<"$case"
  if output=$(configure_for "$target" "$processor"); then
    fail "$processor was not refused: $output"
  fi
  [[ $output == *"$reason"* ]] || fail "$processor refused without saying \"$reason\": $output"
done

output=$(configure_for riscv64-linux-gnu riscv64) || fail "riscv64 did not configure: $output"
[[ $output == *"vector kernels for riscv64: portable"* ]] || fail "riscv64 without the portable kernel: $output"
echo "refused s390x and i686, configured riscv64 with the portable kernel"
