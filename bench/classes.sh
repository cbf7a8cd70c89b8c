#!/usr/bin/env bash
# Times wavrot at rate 1 on recordings whose samples are all of one class
# (tests/sample_classes.hpp: ordinary, tiny, random bits, ordinary with a
# special sample every 100 frames, subnormal, NaN, infinity), each against
# the recording of ordinary samples in the same round, with warm page cache
# and existing outputs; then each kernel's speed on such samples in memory.
#
#   bash bench/classes.sh [ROUNDS] [DIRECTORY] [MIB]
#
# ROUNDS (default 9) rounds, each running every class once;
# DIRECTORY (default a new one under /tmp) holds one subdirectory a class;
# MIB (default 64) the size of each recording's frames.
# WAVROT_BINARY times another build of the tool (say, an older one) instead.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-9}
dir=${2:-$(mktemp -d /tmp/wavrot-classes.XXXXXX)}
mib=${3:-64}
mkdir -p "$dir"

source bench/common.sh
binary=${WAVROT_BINARY:-$root/build/wavrot}
classes=(ordinary tiny random-bits sparse-special subnormal nan infinity)
frames=$((mib * 1024 * 1024 / 8))
for c in "${classes[@]}"; do
  mkdir -p "$dir/$c"
  [[ -f $dir/$c/rec.wav ]] || "$root/build/bench/class_recording" "$dir/$c/rec.wav" "$frames" "$c"
  echo 1 >"$dir/$c/df.txt"
done
# How a recording came into the page cache changes how fast it is read back
# (by a sixth here, for the same bytes written by another program): each is
# dropped and read back in the same way, where this may drop caches (root).
sync
if echo 1 2>/dev/null >/proc/sys/vm/drop_caches; then
  for c in "${classes[@]}"; do cat "$dir/$c/rec.wav" >/dev/null; done
else
  echo "page cache not dropped (not root): recordings may read back at different speeds"
fi
for c in "${classes[@]}"; do
  (cd "$dir/$c" && "$binary" rec.wav) # warm-up: output
  rm -f "$dir/$c/times"
done

# Wall time of one run, in microseconds.
time_class() { time_run_in times "$dir/$1" "$binary" rec.wav; }
# Each round starts one class further on, so that no class always runs
# first or after the same one.
for ((r = 0; r < rounds; r++)); do
  for ((i = 0; i < ${#classes[@]}; i++)); do time_class "${classes[(i + r) % ${#classes[@]}]}"; done
done

echo "machine: $(machine);" \
  "binary: $binary"
echo "recordings: $mib MiB of frames each on $(filesystem_of "$dir"), rate 1; $rounds rounds"
printf '%-16s %10s %16s\n' samples "median s" "/ ordinary"
for c in "${classes[@]}"; do
  # The median of the round-by-round ratios to the ordinary recording.
  ratio=$(median_ratio "$dir/$c/times" "$dir/ordinary/times")
  awk -v c="$c" -v w="$(median <"$dir/$c/times")" -v q="$ratio" 'BEGIN {printf "%-16s %10.3f %16.2f\n", c, w / 1e6, q}'
done
echo
echo "kernels on samples in memory at rate 1 (time per frame; shares of frames redone from exact phases,"
echo "whose products were done again in extended, and computed by the reference model):"
"$root/build/bench/kernel_speed" --classes
