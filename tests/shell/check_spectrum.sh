#!/usr/bin/env bash
# The demo's spectrum: "measure_tone --spectrum" lists the bins from -fs/2
# upwards with the tone's peak where the tone is, on the right side of zero
# (or at -fs/2 for a tone just below +fs/2) and at its level in dB, and demo/spectrum.gp turns two such lists into a PNG.
#
#   check_spectrum.sh MAKE_TONE MEASURE_TONE SPECTRUM_GP
set -euo pipefail
make_tone=$1 measure_tone=$2 spectrum_gp=$3
fail() { echo "FAIL: $*" >&2; exit 1; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/wavrot-spectrum-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# frequency, sample rate, seconds, amplitude; frames padded to a power of two
while read -r tone fs seconds amplitude bins; do
  "$make_tone" "$scratch/tone.wav" "$tone" "$fs" "$seconds" "$amplitude"
  "$measure_tone" --spectrum "$scratch/tone.wav" >"$scratch/spectrum.txt"
  verdict=$(awk -v tone="$tone" -v fs="$fs" -v a="$amplitude" -v bins="$bins" '
    /^#/ { next }
    { n++; if (n == 1) first = $1; if (n > 1 && $1 <= last) bad = "frequencies not ascending at " $1
      last = $1; if (n == 1 || $2 > peak) { peak = $2; at = $1 } }
    END {
      step = fs / bins; want = 20 * log(a) / log(10)
      # the spectrum repeats every fs Hz, so a tone next to +fs/2 may peak at -fs/2
      off = at - tone; if (off > fs / 2) off -= fs; if (off < -fs / 2) off += fs
      if (bad != "") print bad
      else if (n != bins) print n " lines, expected " bins
      else if (first != -fs / 2) print "first line at " first " Hz, expected " -fs / 2
      else if (last > fs / 2 - step + 1e-3) print "last line at " last " Hz, at or beyond +fs/2"
      else if (off > step / 2 + 1e-6 || -off > step / 2 + 1e-6) print "peak at " at " Hz, expected " tone
      else if (peak - want > 0.1 || want - peak > 1.5) print "peak of " peak " dB, expected " want
      else print "OK"
    }' "$scratch/spectrum.txt")
  [[ $verdict == OK ]] || fail "tone of $tone Hz at $fs Hz: $verdict"
done <<'CASES'
1000 48000 1 0.5 65536
-3000 8000 0.5 0.25 4096
3999 8000 0.1 1 1024
CASES

command -v gnuplot >/dev/null || fail "gnuplot not found: install gnuplot-nox (scripts/install_deps.sh)"
"$make_tone" "$scratch/after.wav" 1960 48000 1 0.5
"$make_tone" "$scratch/before.wav" 1000 48000 1 0.5
"$measure_tone" --spectrum "$scratch/before.wav" >"$scratch/before.txt"
"$measure_tone" --spectrum "$scratch/after.wav" >"$scratch/after.txt"
gnuplot -e "before='$scratch/before.txt'; after='$scratch/after.txt'; out='$scratch/spectrum.png'; rate='2.5'" \
        -e "fs=48000; shift=960; f_in=1000; f_out=1960" "$spectrum_gp" 2>"$scratch/gnuplot.log" ||
  { cat "$scratch/gnuplot.log" >&2; fail "gnuplot failed on $spectrum_gp"; }
[[ ! -s $scratch/gnuplot.log ]] || { cat "$scratch/gnuplot.log" >&2; fail "gnuplot complained"; }
[[ $(head -c 8 "$scratch/spectrum.png" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] ||
  fail "gnuplot wrote no PNG"
echo "spectrum ok"
