#!/usr/bin/env bash
# Times wavrot on a recording read cold from the disk, as a user meets one
# larger than memory: every run in a memory cgroup several times smaller
# than the recording, the page cache dropped before it, its time taken up to
# its output's fsync. wavrot runs against dd with the tool's block size
# (512 KiB) and against cat, in turn, round after round, the order rotating,
# into a fresh output and over an existing one. Prints each command's median,
# the medians of the round-by-round ratios, and how much of the recording
# and of each output the page cache holds after the command's last run
# (fincore).
#
#   bash bench/cold.sh [ROUNDS] [DIRECTORY] [GIB] [CGROUP_MIB]
#
# ROUNDS (default 5) rounds; DIRECTORY (default a new one under /var/tmp, on
# the disk rather than in memory) holds the recording and the outputs; GIB
# (default 4) the recording's frames in GiB; CGROUP_MIB (default 512) the
# cgroup's memory limit. Needs root: it drops the page cache and makes the
# cgroup (cgroup v2's memory.max, or v1's memory controller). Where neither
# can be made it says so and runs without one, so that only a recording
# larger than the page cache can hold is read cold.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
dir=${2:-$(mktemp -d /var/tmp/wavrot-cold.XXXXXX)}
gib=${3:-4}
cgroup_mib=${4:-512}
mkdir -p "$dir"

source bench/common.sh
# A tone at 48 kHz whose frames fill GIB GiB after the 44-byte header, or
# as many as a WAVE file's 32-bit sizes can count.
seconds=$(awk -v g="$gib" 'BEGIN {
  frames = g * 1073741824 / 8; most = int((4294967295 - 36) / 8) - 1
  printf "%.10f", (frames < most ? frames : most) / 48000 }')
[[ -f $dir/rec.wav ]] || "$root/build/demo/make_tone" "$dir/rec.wav" 1000 48000 "$seconds" >/dev/null
echo 1.0 >"$dir/df.txt"

# The cgroup every timed command runs in.
cgroup=
if grep -qw memory /sys/fs/cgroup/cgroup.controllers 2>/dev/null; then
  cgroup=/sys/fs/cgroup/wavrot-cold
  mkdir -p "$cgroup"
  echo $((cgroup_mib << 20)) >"$cgroup/memory.max"
elif [[ -d /sys/fs/cgroup/memory ]]; then
  cgroup=/sys/fs/cgroup/memory/wavrot-cold
  mkdir -p "$cgroup"
  echo $((cgroup_mib << 20)) >"$cgroup/memory.limit_in_bytes"
else
  echo "no memory cgroup can be made here: the runs share the machine's $(free -m | awk 'NR == 2 {print $2}') MiB" >&2
fi
trap '[[ -z $cgroup ]] || rmdir "$cgroup" 2>/dev/null || true' EXIT

# COMMAND... in the cgroup, from $dir.
in_cgroup() {
  (
    cd "$dir"
    [[ -z $cgroup ]] || echo "$BASHPID" >"$cgroup/cgroup.procs"
    "$@"
  )
}

declare -A command output
command[wavrot]="$root/build/wavrot rec.wav"
output[wavrot]=rec_rot.wav
command[dd]="dd if=rec.wav of=dd_out.wav bs=512K status=none"
output[dd]=dd_out.wav
command[cat]="cat rec.wav > cat_out.wav"
output[cat]=cat_out.wav
names=(wavrot dd cat)

# One cold run of NAME into CASE (fresh or existing), its microseconds
# appended to $dir/times.NAME.CASE.
cold_run() { # NAME CASE
  local name=$1 case=$2 start end
  if [[ $case == fresh ]]; then rm -f "$dir/${output[$name]}"; fi
  sync
  echo 3 >/proc/sys/vm/drop_caches
  start=$(date +%s%N)
  in_cgroup sh -c "${command[$name]} && sync ${output[$name]}"
  end=$(date +%s%N)
  echo $(((end - start) / 1000)) >>"$dir/times.$name.$case"
}

rm -f "$dir"/times.*
declare -A cached
for ((r = 0; r < rounds; r++)); do
  # The order rotates, so that each command follows each other one.
  order=("${names[@]:r%3}" "${names[@]:0:r%3}")
  for case in fresh existing; do
    for name in "${order[@]}"; do
      cold_run "$name" "$case"
      cached[$name]=$(cd "$dir" && fincore --bytes --noheadings --output RES,FILE rec.wav "${output[$name]}" |
        awk '{printf "%s %.0f MiB; ", $2, $1 / 1048576}')
    done
  done
done
cmp -s "$dir/dd_out.wav" "$dir/rec.wav" || echo "dd's copy differs from the recording" >&2

echo "machine: $(machine)"
limit=none
[[ -z $cgroup ]] || limit="$cgroup_mib MiB"
echo "recording: $(stat -c %s "$dir/rec.wav") bytes on $(filesystem_of "$dir") ($(df --output=source "$dir" | tail -1)), rate 1;" \
  "memory cgroup: $limit; $rounds rounds, cache dropped before every run"
printf '%-10s %12s %12s %12s %14s %14s %12s\n' output "wavrot s" "dd s" "cat s" "wavrot / dd" "wavrot / cat" "dd / cat"
for case in fresh existing; do
  t() { median <"$dir/times.$1.$case"; }
  printf '%-10s %12.3f %12.3f %12.3f %14.3f %14.3f %12.3f\n' "$case" \
    "$(awk -v v="$(t wavrot)" 'BEGIN {print v / 1e6}')" "$(awk -v v="$(t dd)" 'BEGIN {print v / 1e6}')" \
    "$(awk -v v="$(t cat)" 'BEGIN {print v / 1e6}')" \
    "$(median_ratio "$dir/times.wavrot.$case" "$dir/times.dd.$case")" \
    "$(median_ratio "$dir/times.wavrot.$case" "$dir/times.cat.$case")" \
    "$(median_ratio "$dir/times.dd.$case" "$dir/times.cat.$case")"
done
echo "page cache after each command's last run (fincore):"
for name in "${names[@]}"; do echo "  $name: ${cached[$name]}"; done
