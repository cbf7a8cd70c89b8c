#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each of them
# for a bounded time, side by side, starting from the seed corpus in
# fuzz/corpus/. Inputs that find new coverage go to build-fuzz/runs/, not into
# the repository; an input that crashes a target or breaks one of its checks
# is kept there too, and the script fails.
#
#   bash fuzz/run.sh [SECONDS_PER_TARGET]    (default 25)
#
# WAVROT_FUZZ_WORKERS sets the worker processes per target (default: half the
# cores, at least 1). The frame check of fuzz_sample_path compares the widest
# vector kernel this processor runs with the reference model; fuzz_c_api
# compares calls of the C interface on every kernel with one whole call.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

seconds=${1:-25}
workers=${WAVROT_FUZZ_WORKERS:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}
build=build-fuzz
runs=$build/runs

CC=clang CXX=clang++ cmake -S . -B "$build" -DWAVROT_FUZZ=ON -DBUILD_TESTING=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_rate_file fuzz_sample_path fuzz_c_api

rm -rf "$runs"
mkdir -p "$runs"

# target, seed directory, largest input
targets=(
  "fuzz_rate_file rate_file 10000"
  "fuzz_sample_path sample_path 4096"
  "fuzz_c_api c_api 4096"
)

pids=()
for entry in "${targets[@]}"; do
  read -r target seeds max_len <<<"$entry"
  mkdir -p "$runs/$target"
  # The first directory receives new inputs; the seeds are only read.
  "$build/fuzz/$target" -fork="$workers" -max_total_time="$seconds" -max_len="$max_len" \
    -timeout=20 -rss_limit_mb=4096 -artifact_prefix="$runs/$target-" \
    "$runs/$target" "fuzz/corpus/$seeds" >"$runs/$target.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  read -r target _ _ <<<"${targets[$i]}"
  status=0
  wait "${pids[$i]}" || status=$?
  executions=$(grep -o '^#[0-9]*' "$runs/$target.log" | tail -n 1 | tr -d '#')
  corpus=$(find "$runs/$target" -type f | wc -l)
  echo "$target: ${executions:-0} executions in ${seconds} s with $workers workers, $corpus new corpus inputs, exit status $status"
  if ((status != 0)); then
    failed=1
    echo "---- last lines of $runs/$target.log"
    tail -n 40 "$runs/$target.log"
    ls "$runs/$target"-* 2>/dev/null | sed 's/^/kept input: /' || true
  fi
done
exit "$failed"
