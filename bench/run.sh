#!/usr/bin/env bash
# Times wavrot on a 256 MiB recording against a plain copy of the same file
# and against its own reference (scalar) path, in one run, with warm page
# cache. Every command writes to an output that exists from the warm-up on.
# Then wavrot against cat into a fresh output and over an existing one. Where
# VOLK was found, its rotator (bench/volk_rotator.cpp: fast, inexact) runs
# beside them, and its output is compared with the reference path's.
#
#   bash bench/run.sh [ROUNDS] [DIRECTORY]
#
# ROUNDS (default 9) paired rounds; each round runs every command once, in
# turn. The reference path, many times slower (the run prints how many), runs
# 3 times only.
# DIRECTORY (default a new one under /tmp) holds the recording and outputs.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-9}
dir=${2:-$(mktemp -d /tmp/wavrot-bench.XXXXXX)}
mkdir -p "$dir"

source bench/common.sh
make_tone_recording
echo 1.0 >"$dir/df.txt"
cd "$dir"

kernels=$("$root/build/bench/kernel_speed" 1 2>/dev/null | awk '$1 != "reference" {print $1}' | sort -u | tr '\n' ' ')
widest=$(for k in avx512 avx2 sse2; do [[ " $kernels " == *" $k "* ]] && { echo $k; break; }; done)

declare -A command
command[wavrot]="$root/build/wavrot rec.wav"
command[cat]="sh -c 'cat rec.wav > cat_out.wav'"
command[copy]="dd if=rec.wav of=copy_out.wav bs=1M status=none"
names=(wavrot cat copy)
for k in avx2 sse2; do
  if [[ " $kernels " == *" $k "* && $k != "$widest" ]]; then
    command[$k]="$root/build/bench/wavrot_kernel $k rec.wav"
    names+=("$k")
  fi
done
command[reference]="$root/build/bench/wavrot_kernel reference rec.wav"

# VOLK's rotator in a directory of its own, so that its output, named like
# wavrot's, lands beside a link to the same recording.
volk=$root/build/bench/volk_rotator
volk_config=$HOME/.volk/volk_config
rotator=volk_32fc_s32fc_x2_rotator_32fc
if [[ -x $volk ]]; then
  mkdir -p volk
  ln -sf ../rec.wav volk/rec.wav
  cp df.txt volk/df.txt
  command[volk]="cd volk && $volk rec.wav"
  names+=(volk)
  # VOLK picks each kernel's fastest implementation from its profile; the
  # rotator's is measured once and added to whatever the profile holds.
  if ! grep -qs "^$rotator " "$volk_config" && command -v volk_profile >/dev/null; then
    echo "profiling VOLK's rotator (volk_profile -R rotator, once; writes $volk_config)"
    volk_profile -R rotator -u >/dev/null 2>&1 || echo "volk_profile failed; VOLK runs its default kernel"
  fi
  # The profile names an implementation for aligned buffers, which ours are,
  # and one for unaligned ones.
  volk_kernel=$(awk -v k="$rotator" '$1 == k {print $2 " for aligned buffers, " $3 " for unaligned"}' \
    "$volk_config" 2>/dev/null)
  volk_machine=$(volk-config-info --machine 2>/dev/null || echo unknown)
  [[ -n $volk_kernel ]] || volk_kernel="not profiled, so the default"
  volk_kernel="$volk_kernel; VOLK machine $volk_machine"
fi

# One timed run: appends "wall_seconds peak_kib" to times.NAME.
run_once() {
  /usr/bin/time -f "%e %M" -o time.tmp sh -c "${command[$1]}"
  cat time.tmp >>"times.$1"
}

rm -f times.*
for name in "${names[@]}"; do sh -c "${command[$name]}"; done # warm-up: page cache and outputs
for ((r = 0; r < rounds; r++)); do
  for name in "${names[@]}"; do run_once "$name"; done
done
cp rec_rot.wav fast_out.wav
for ((r = 0; r < 3; r++)); do run_once reference; done
if cmp -s rec_rot.wav fast_out.wav; then identical=yes; else identical=NO; fi

wall() { awk '{print $1}' "times.$1" | median; }
peak() { awk '{print $2}' "times.$1" | sort -n | tail -1; }

echo "machine: $(machine);" \
  "vector kernels: ${kernels}(widest: ${widest:-none})"
echo "recording: $(stat -c %s rec.wav) bytes in $dir ($(filesystem_of .))"
echo "cat: cat rec.wav > out.wav (an in-kernel copy); copy: dd bs=1M (read and write through user space)"
if [[ -x $volk ]]; then
  echo "volk: VOLK's $rotator, 1 MiB chunks (single-precision phasor, not exact); kernel: $volk_kernel"
else
  echo "VOLK: not found (Debian: libvolk2-dev), so not timed"
fi
printf '%-10s %10s %10s %8s %8s\n' command "median s" "peak MiB" "/ cat" "/ copy"
for name in "${names[@]}" reference; do
  awk -v n="$name" -v w="$(wall "$name")" -v p="$(peak "$name")" -v c="$(wall cat)" -v d="$(wall copy)" \
    'BEGIN {printf "%-10s %10.3f %10.1f %8.2f %8.2f\n", n, w, p / 1024, w / c, w / d}'
done
awk -v r="$(wall reference)" -v w="$(wall wavrot)" 'BEGIN {printf "wavrot: %.1f times as fast as the reference path\n", r / w}'
echo "output of wavrot identical to the reference path: $identical"
if [[ -x $volk ]]; then
  echo "VOLK's output against the reference path's (rate 1.0, 256 MiB):"
  "$volk" --compare rec_rot.wav volk/rec_rot.wav | sed 's/^/  /'
fi

# Fresh and existing output, wavrot against cat (and VOLK), in paired rounds.
# Each timed run starts after a sync, so that none waits for the writeback of
# an earlier one; a fresh run starts with its output removed, an existing one
# overwrites the output of the round before. Timed to the nanosecond.
declare -A output_of=([wavrot]=rec_rot.wav [cat]=cat_out.wav [volk]=volk/rec_rot.wav)
paired=(wavrot cat)
[[ -x $volk ]] && paired+=(volk)
time_output_case() { # NAME fresh|existing
  [[ $2 == fresh ]] && rm -f "${output_of[$1]}"
  time_run_in "times.$1.$2" . sh -c "${command[$1]}"
}
for ((r = 0; r < rounds; r++)); do
  for case in fresh existing; do
    for name in "${paired[@]}"; do time_output_case "$name" "$case"; done
  done
done
echo
echo "into a fresh output and over an existing one (sync before each run; medians of $rounds paired rounds):"
if [[ -x $volk ]]; then
  printf '%-10s %10s %10s %10s %14s %14s\n' output "wavrot s" "VOLK s" "cat s" "wavrot / VOLK" "wavrot / cat"
  for case in fresh existing; do
    awk -v c="$case" -v w="$(median <"times.wavrot.$case")" -v v="$(median <"times.volk.$case")" \
      -v k="$(median <"times.cat.$case")" \
      'BEGIN {printf "%-10s %10.3f %10.3f %10.3f %14.2f %14.2f\n", c, w / 1e6, v / 1e6, k / 1e6, w / v, w / k}'
  done
else
  printf '%-10s %10s %10s %14s\n' output "wavrot s" "cat s" "wavrot / cat"
  for case in fresh existing; do
    awk -v c="$case" -v w="$(median <"times.wavrot.$case")" -v k="$(median <"times.cat.$case")" \
      'BEGIN {printf "%-10s %10.3f %10.3f %14.2f\n", c, w / 1e6, k / 1e6, w / k}'
  done
fi
echo
echo "kernels on data in memory (rate, time per frame, frames sent to the reference model):"
"$root/build/bench/kernel_speed"
echo
echo "kernels in calls of a few frames, in memory:"
"$root/build/bench/call_size_speed"
