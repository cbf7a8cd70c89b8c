#!/usr/bin/env bash
# Shows wavrot at work: installs what is missing of what building and the
# demo need (scripts/install_deps.sh demo: no test or cross tools), builds the
# tool and its two helpers in build-demo/, writes a complex test tone as a
# stereo float WAVE file, shifts it with wavrot, measures the tone before and
# after and draws both spectra into build-demo/demo/spectrum.png.
#
#   bash scripts/demo.sh [RATE [TONE_HZ [SAMPLE_RATE]]]
#
# Defaults: rate 2.5, a 1000 Hz tone, 48000 frames per second, so the tone
# should move by 2.5 * 48000 / 125 = 960 Hz to 1960 Hz. RATE is written to
# "df.txt" as given; use a plain decimal number here so that the script can
# work out the expected shift. The picture needs gnuplot (Debian: gnuplot-nox;
# GNUPLOT names another command); without it the demo runs all the same and
# says that it drew nothing.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
repo=$PWD
rate=${1:-2.5}
tone=${2:-1000}
fs=${3:-48000}

echo "==> installing what is missing for building and the demo"
bash scripts/install_deps.sh demo
echo "==> building"
# Without the tests, which need GoogleTest, and in a directory of its own, so
# that the test command's build/ keeps its tests.
build=$repo/build-demo
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build "$build" -j "$(nproc)" --target wavrot make_tone measure_tone

work=$(mktemp -d "${TMPDIR:-/tmp}/wavrot-demo.XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "==> running the demo in $work"
"$build/demo/make_tone" "$work/tone.wav" "$tone" "$fs" 1 0.5
printf '%s\n' "$rate" >"$work/df.txt"

set +e
(cd "$work" && "$build/wavrot" tone.wav)
status=$?
set -e

read -r in_freq in_fs < <("$build/demo/measure_tone" -q "$work/tone.wav")
size_in=$(stat -c %s "$work/tone.wav")

echo
echo "df.txt:          $rate"
echo "command:         wavrot tone.wav"
echo "exit status:     $status"
echo "input tone:      $in_freq Hz   (tone.wav, $size_in bytes, sample rate $in_fs Hz)"

if [[ $status -ne 0 || ! -s $work/tone_rot.wav ]]; then
  echo "output:          no usable tone_rot.wav"
  exit 1
fi

read -r out_freq _ < <("$build/demo/measure_tone" -q "$work/tone_rot.wav")
size_out=$(stat -c %s "$work/tone_rot.wav")
if cmp -s -n 44 "$work/tone.wav" "$work/tone_rot.wav"; then header="44-byte header copied unchanged"; else header="header DIFFERS"; fi

# The spectrum of a sampled signal repeats every fs Hz, so shifts are
# compared modulo fs.
verdict=$(awk -v r="$rate" -v fs="$in_fs" -v fi="$in_freq" -v fo="$out_freq" 'BEGIN {
  expected = r * fs / 125; measured = fo - fi
  d = measured - expected; d -= fs * int(d / fs); if (d > fs / 2) d -= fs; if (d < -fs / 2) d += fs
  printf "%.4f %.4f %s", expected, measured, (d < 0.1 && d > -0.1) ? "OK" : "MISMATCH"
}')
read -r expected measured ok <<<"$verdict"

echo "output tone:     $out_freq Hz   (tone_rot.wav, $size_out bytes, $header)"
echo "expected shift:  $expected Hz   (rate * fs / 125 = $rate * $in_fs / 125)"
echo "measured shift:  $measured Hz"

# The picture: both spectra from -fs/2 to +fs/2, kept after the scratch
# directory is gone.
picture=$build/demo/spectrum.png
gnuplot=${GNUPLOT:-gnuplot}
rm -f "$picture"
if ! command -v "$gnuplot" >/dev/null 2>&1; then
  echo "picture:         none drawn: $gnuplot not found (install gnuplot-nox, e.g. with scripts/install_deps.sh demo)"
elif "$build/demo/measure_tone" --spectrum "$work/tone.wav" >"$work/before.txt" &&
     "$build/demo/measure_tone" --spectrum "$work/tone_rot.wav" >"$work/after.txt" &&
     "$gnuplot" -e "before='$work/before.txt'; after='$work/after.txt'; out='$picture'; rate='$rate'" \
                -e "fs=$in_fs; shift=$expected; f_in=$in_freq; f_out=$out_freq" "$repo/demo/spectrum.gp" &&
     [[ -s $picture ]]; then
  echo "picture:         $picture   (spectrum in dB before and after, -fs/2 to +fs/2, and a close-up)"
else
  rm -f "$picture"
  echo "picture:         none drawn: the spectrum or $gnuplot failed (see above)"
fi
echo "result:          $ok"
[[ $ok == OK ]]
