# Sourced by the benchmark scripts, in the repository's root with `dir` set:
# installs what they need, builds the Release binaries in build/, makes the
# 256 MiB recording in $dir when it is not there yet, and defines `root` and
# `median`.
bash scripts/install_deps.sh
[[ -x /usr/bin/time ]] || { apt-get update -qq && apt-get install -y -qq time >/dev/null; }
# VOLK, for the inexact peer in run.sh; the benchmarks run without it too.
pkg-config --exists volk || { apt-get update -qq && apt-get install -y -qq libvolk2-dev >/dev/null; } ||
  echo "libvolk2-dev could not be installed; VOLK is left out" >&2
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" >/dev/null
root=$PWD

# 33554432 frames of a complex tone after a 44-byte header: 256 MiB of frames.
if [[ ! -f $dir/rec.wav ]]; then
  "$root/build/demo/make_tone" "$dir/rec.wav" 1000 48000 699.0506666666667 >/dev/null
fi

# The median of the numbers on standard input, one a line.
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
