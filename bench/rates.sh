#!/usr/bin/env bash
# Times wavrot on a 256 MiB recording at every rate of the README's table,
# against rate 1 in the same run (the rates in turn, round after round, warm
# page cache, the output existing from the warm-up on), and prints each
# rate's median wall time, peak memory and ratio to rate 1.
#
#   bash bench/rates.sh [ROUNDS] [DIRECTORY]
#
# ROUNDS (default 5) rounds; DIRECTORY (default a new one under /tmp) holds
# the recording and the outputs, one subdirectory a rate.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
dir=${2:-$(mktemp -d /tmp/wavrot-rates.XXXXXX)}
mkdir -p "$dir"

source bench/common.sh
make_tone_recording
rates=(1 0.7 62.5 3e7 1e12 1e15 1.7976931348623157e308 1e-30 1e-300 4.9e-324 0 inf nan)
for i in "${!rates[@]}"; do
  mkdir -p "$dir/$i"
  ln -sf ../rec.wav "$dir/$i/rec.wav"
  echo "${rates[$i]}" >"$dir/$i/df.txt"
  (cd "$dir/$i" && "$root/build/wavrot" rec.wav) # warm-up: page cache and output
  rm -f "$dir/$i/times"
done
for ((r = 0; r < rounds; r++)); do
  for i in "${!rates[@]}"; do
    (cd "$dir/$i" && /usr/bin/time -f "%e %M" -a -o times "$root/build/wavrot" rec.wav)
  done
done

base=$(awk '{print $1}' "$dir/0/times" | median)
echo "machine: $(machine);" \
  "widest kernel: $("$root/build/bench/kernel_speed" 65536 1 | awk 'NR == 1 {print $1}')"
echo "recording: $(stat -L -c %s "$dir/rec.wav") bytes on $(filesystem_of "$dir"); $rounds rounds"
printf '%-24s %10s %10s %10s\n' rate "median s" "peak MiB" "/ rate 1"
for i in "${!rates[@]}"; do
  awk -v rate="${rates[$i]}" -v w="$(awk '{print $1}' "$dir/$i/times" | median)" \
    -v p="$(awk '{print $2}' "$dir/$i/times" | sort -n | tail -1)" -v b="$base" \
    'BEGIN {printf "%-24s %10.3f %10.1f %10.2f\n", rate, w, p / 1024, w / b}'
done
