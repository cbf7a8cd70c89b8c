#!/usr/bin/env bash
# Times two builds of wavrot against each other on the 256 MiB recording at
# rate 1 (a complex tone), in turn, round after round, with warm page cache:
# over an existing output, and into a fresh one. A sync before every run
# keeps one from waiting for another's writeback, and the order of the two
# alternates from round to round. Prints each build's median and the median
# of the round-by-round ratios B / A.
#
#   bash bench/ab.sh BINARY_A BINARY_B [ROUNDS] [DIRECTORY]
#
# ROUNDS (default 21) rounds; DIRECTORY (default a new one under /tmp) holds
# the recording and one subdirectory per build.
set -euo pipefail
cd "$(dirname "$0")/.."
binary_a=$(realpath "$1") binary_b=$(realpath "$2")
rounds=${3:-21}
dir=${4:-$(mktemp -d /tmp/wavrot-ab.XXXXXX)}
mkdir -p "$dir"

source bench/common.sh
make_tone_recording
for side in a b; do
  mkdir -p "$dir/$side"
  ln -sf ../rec.wav "$dir/$side/rec.wav"
  echo 1.0 >"$dir/$side/df.txt"
  rm -f "$dir/$side/times."*
done
declare -A binary=([a]=$binary_a [b]=$binary_b)

# One run in microseconds: CASE is existing or fresh.
time_run() { # SIDE CASE
  [[ $2 == fresh ]] && rm -f "$dir/$1/rec_rot.wav"
  time_run_in "times.$2" "$dir/$1" "${binary[$1]}" rec.wav
}
for side in a b; do (cd "$dir/$side" && "${binary[$side]}" rec.wav); done # warm-up
for ((r = 0; r < rounds; r++)); do
  order=(a b)
  ((r % 2)) && order=(b a)
  for case in existing fresh; do
    for side in "${order[@]}"; do time_run "$side" "$case"; done
  done
done
cmp -s "$dir/a/rec_rot.wav" "$dir/b/rec_rot.wav" && same=yes || same=NO

echo "machine: $(machine)"
echo "A: $binary_a"
echo "B: $binary_b"
echo "recording: $(stat -L -c %s "$dir/rec.wav") bytes on $(filesystem_of "$dir"), rate 1; $rounds rounds"
printf '%-10s %10s %10s %10s\n' output "A s" "B s" "B / A"
for case in existing fresh; do
  ratio=$(median_ratio "$dir/b/times.$case" "$dir/a/times.$case")
  awk -v c="$case" -v a="$(median <"$dir/a/times.$case")" -v b="$(median <"$dir/b/times.$case")" -v q="$ratio" \
    'BEGIN {printf "%-10s %10.3f %10.3f %10.3f\n", c, a / 1e6, b / 1e6, q}'
done
echo "outputs identical: $same"
