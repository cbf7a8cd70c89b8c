#!/usr/bin/env bash
# Installs what building and testing wavrot needs, from Debian's packages,
# skipping what is already there: the compiler, CMake, MPFR (which the tool's
# correctly rounded sine and cosine fall back on, and the tests' oracle of true
# values) and GoogleTest for the build; SLEEF for the sincos benchmark's
# comparison on x86-64; clang with its runtime (libFuzzer and the sanitizers) for the
# fuzz targets; sox for the tests on real recordings; a German locale, whose decimal comma
# the rate file tests must not be fooled by; man-db to check the manual page;
# dpkg-dev and file, with which CPack finds the Debian package's Depends line;
# gnuplot-nox for the demo's spectrum picture; bindfs and fuse3 for the fault
# tests' FUSE mirror; gappa and sollya for the machine proofs of the error
# bounds (proofs/).
#
# On x86-64 also what the aarch64 and ppc64el builds and their tests need:
# Debian's cross compilers, the arm64 and ppc64el GoogleTest and MPFR through
# multiarch, and qemu-user-static, registered with binfmt_misc so that aarch64
# and ppc64el programs (the tests and the tool they start) run under it. On
# an aarch64 or ppc64el machine the native packages are all it takes.
set -euo pipefail
if [[ $(id -u) -ne 0 ]]; then sudo=sudo; else sudo=; fi
packages=(g++ cmake make pkg-config libgtest-dev clang libclang-rt-14-dev sox libmpfr-dev locales
          man-db dpkg-dev file gnuplot-nox bindfs fuse3 gappa sollya)
# Each processor built for by cross compiler: Debian's architecture, the
# compiler's triplet, qemu's name.
cross_targets=()
if [[ $(uname -m) == x86_64 ]]; then
  cross_targets=("arm64 aarch64-linux-gnu aarch64" "ppc64el powerpc64le-linux-gnu ppc64le")
  # The sincos benchmark compares with SLEEF on x86-64 only.
  packages+=(qemu-user-static libsleef-dev)
fi
for target in "${cross_targets[@]}"; do
  read -r arch triplet _ <<<"$target"
  packages+=("g++-$triplet" "libgtest-dev:$arch" "libmpfr-dev:$arch" "libgmp-dev:$arch")
  dpkg --print-foreign-architectures | grep -qx "$arch" || $sudo dpkg --add-architecture "$arch"
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi
if ! locale -a 2>/dev/null | grep -qiE '^de_DE\.utf-?8$'; then
  $sudo sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen >/dev/null
fi
binfmt=/proc/sys/fs/binfmt_misc
for target in "${cross_targets[@]}"; do
  read -r _ _ qemu <<<"$target"
  [[ -e $binfmt/qemu-$qemu ]] && continue
  [[ -e $binfmt/register ]] || $sudo mount -t binfmt_misc binfmt_misc "$binfmt"
  $sudo sh -c "cat /usr/lib/binfmt.d/qemu-$qemu.conf > $binfmt/register"
done
