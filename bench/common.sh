# Sourced by the benchmark scripts, in the repository's root with `dir` set:
# installs what they need, builds the Release binaries in build/, and defines
# `root` and the helpers below.
bash scripts/install_deps.sh
[[ -x /usr/bin/time ]] || { apt-get update -qq && apt-get install -y -qq time >/dev/null; }
# VOLK, for the inexact peer in run.sh; the benchmarks run without it too.
pkg-config --exists volk || { apt-get update -qq && apt-get install -y -qq libvolk2-dev >/dev/null; } ||
  echo "libvolk2-dev could not be installed; VOLK is left out" >&2
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" >/dev/null
root=$PWD

# $dir/rec.wav, unless it is there: 33554432 frames of a complex tone after
# a 44-byte header, 256 MiB of frames.
make_tone_recording() {
  [[ -f $dir/rec.wav ]] || "$root/build/demo/make_tone" "$dir/rec.wav" 1000 48000 699.0506666666667 >/dev/null
}

# Runs COMMAND... in DIRECTORY and appends its wall time in microseconds to
# TIMES (relative to DIRECTORY). A sync first keeps a run from waiting for
# the writeback of the one before.
time_run_in() { # TIMES DIRECTORY COMMAND...
  local times=$1 run_dir=$2 start end
  shift 2
  sync
  start=$(date +%s%N)
  (cd "$run_dir" && "$@")
  end=$(date +%s%N)
  echo $(((end - start) / 1000)) >>"$run_dir/$times"
}

# The processor's name and how many cores this machine has.
machine() { echo "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores"; }

# The type of the file system that holds DIRECTORY.
filesystem_of() { df -T "$1" | awk 'NR == 2 {print $2}'; }

# The median of the round-by-round ratios of the times in TIMES_A to those in TIMES_B.
median_ratio() { paste "$1" "$2" | awk '{print $1 / $2}' | median; }

# The median of the numbers on standard input, one a line.
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
