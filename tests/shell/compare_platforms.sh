#!/usr/bin/env bash
# The tool built for two processors (here x86-64, and another run under
# emulation) writes the same bytes, exit status and messages for the same
# recordings and rates: tones with NaNs, infinities, zeros and subnormals
# mixed in, at rates whose phases meet the multiples of pi/2, stay tiny, grow
# huge or overflow, at infinite and NaN rates, and at a few ordinary ones.
#   compare_platforms.sh MIXED_RECORDING WAVROT_A WAVROT_B [FRAMES]
set -euo pipefail
make_recording=$(realpath "$1") tool_a=$(realpath "$2") tool_b=$(realpath "$3") frames=${4:-700000}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# As df.txt is read, "inf." and "nan." are floating-point numbers (plain
# "inf" would be an integer with no digits, rate 0) and -1e999 overflows.
not_finite=(inf. -1e999 nan.)
rates=(0 1 62.5 31.25 0.7 -3e7 1e12 1e15 1e-30 1e-300 4.9e-324 1e308 1.7976931348623157e308 "${not_finite[@]}"
       2.5 1e-7 12345.678)
"$make_recording" "$dir/rec.wav" "$frames" 7
compared=0
for rate in "${rates[@]}"; do
  for side in a b; do
    mkdir -p "$dir/$side"
    ln -sf ../rec.wav "$dir/$side/rec.wav"
    echo "$rate" >"$dir/$side/df.txt"
  done
  status_a=0 status_b=0
  (cd "$dir/a" && "$tool_a" rec.wav >out.txt 2>err.txt) || status_a=$?
  (cd "$dir/b" && "$tool_b" rec.wav >out.txt 2>err.txt) || status_b=$?
  if [[ $status_a != "$status_b" ]] || ! cmp -s "$dir/a/err.txt" "$dir/b/err.txt"; then
    echo "rate $rate: exit status $status_a and $status_b, messages:"; cat "$dir/a/err.txt" "$dir/b/err.txt"
    exit 1
  fi
  if ! cmp "$dir/a/rec_rot.wav" "$dir/b/rec_rot.wav"; then
    echo "rate $rate: the outputs differ"
    exit 1
  fi
  # Rate 0 comes first; a rate that is not finite must not read as 0.
  [[ $rate == 0 ]] && cp "$dir/a/rec_rot.wav" "$dir/rate_0.wav"
  if [[ " ${not_finite[*]} " == *" $rate "* ]] && cmp -s "$dir/a/rec_rot.wav" "$dir/rate_0.wav"; then
    echo "rate $rate: the output is rate 0's, so the rate was not read as infinite or NaN"
    exit 1
  fi
  compared=$((compared + frames))
done
echo "$compared frames at ${#rates[@]} rates: the same bytes from $tool_a and $tool_b"
