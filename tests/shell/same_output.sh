# Sourced by the installation tests, which set make_tone, built_wavrot and
# scratch and define fail.
#
# expect_same_output LABEL BINARY FREQ_HZ SAMPLE_RATE RATE REMAINDER: a short
# recording of a tone with REMAINDER bytes after its frames, shifted by the
# built wavrot and by BINARY (the LABEL one) at RATE, must come out the same,
# and changed.
expect_same_output() {
  local label=$1 binary=$2 frequency=$3 sample_rate=$4 rate=$5 remainder=$6
  "$make_tone" "$scratch/rec.wav" "$frequency" "$sample_rate" 0.02 0.5
  printf '%s' "$remainder" >>"$scratch/rec.wav"
  for tool in built "$label"; do
    mkdir "$scratch/$tool"
    cp "$scratch/rec.wav" "$scratch/$tool/"
    echo "$rate" >"$scratch/$tool/df.txt"
  done
  (cd "$scratch/built" && "$built_wavrot" rec.wav) || fail "the built wavrot failed"
  (cd "$scratch/$label" && "$binary" rec.wav) || fail "the $label wavrot failed with status $?"
  cmp "$scratch/built/rec_rot.wav" "$scratch/$label/rec_rot.wav" || fail "the $label wavrot wrote other bytes"
  ! cmp -s "$scratch/rec.wav" "$scratch/$label/rec_rot.wav" || fail "the output equals the input"
}
