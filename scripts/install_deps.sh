#!/usr/bin/env bash
# Installs what building and testing wavrot needs, from Debian's packages,
# skipping what is already there: the compiler, CMake, MPFR (which the tool's
# correctly rounded sine and cosine fall back on, and the tests' oracle of true
# values) and GoogleTest for the build; SLEEF for the sincos benchmark's
# comparison; clang with its runtime (libFuzzer and the sanitizers) for the
# fuzz targets; sox for the tests on real recordings; a German locale, whose decimal comma
# the rate file tests must not be fooled by; man-db to check the manual page;
# dpkg-dev and file, with which CPack finds the Debian package's Depends line;
# gnuplot-nox for the demo's spectrum picture; bindfs and fuse3 for the fault
# tests' FUSE mirror.
#
# On x86-64 also what the aarch64 build and its tests need: Debian's cross
# compiler, the arm64 GoogleTest and MPFR through multiarch, and
# qemu-user-static, registered with binfmt_misc so that aarch64 programs
# (the tests and the tool they start) run under it. On an aarch64 machine
# the native packages are all it takes.
set -euo pipefail
if [[ $(id -u) -ne 0 ]]; then sudo=sudo; else sudo=; fi
packages=(g++ cmake make pkg-config libgtest-dev libsleef-dev clang libclang-rt-14-dev sox libmpfr-dev locales
          man-db dpkg-dev file gnuplot-nox bindfs fuse3)
cross=false
if [[ $(uname -m) == x86_64 ]]; then
  cross=true
  packages+=(g++-aarch64-linux-gnu qemu-user-static libgtest-dev:arm64 libmpfr-dev:arm64 libgmp-dev:arm64)
  dpkg --print-foreign-architectures | grep -qx arm64 || $sudo dpkg --add-architecture arm64
fi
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
if $cross && [[ ! -e /proc/sys/fs/binfmt_misc/qemu-aarch64 ]]; then
  binfmt=/proc/sys/fs/binfmt_misc
  [[ -e $binfmt/register ]] || $sudo mount -t binfmt_misc binfmt_misc "$binfmt"
  $sudo sh -c "cat /usr/lib/binfmt.d/qemu-aarch64.conf > $binfmt/register"
fi
