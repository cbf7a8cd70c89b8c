#!/usr/bin/env bash
# Installs what wavrot needs from Debian's packages, skipping what is already
# there. The needs come in tiers, each taking in the tiers before it, so that
# the demo does not set up cross compilers and emulators to draw one picture:
#
#   build  the compiler, CMake and MPFR (which the tool's correctly rounded
#          sine and cosine fall back on): the tool and the demo's helpers,
#          configured with -DBUILD_TESTING=OFF;
#   demo   gnuplot-nox for the demo's spectrum picture;
#   test   GoogleTest; clang with its runtime (libFuzzer and the sanitizers)
#          for the fuzz targets and the clang build; sox for the tests on real
#          recordings; a German locale, whose decimal comma the rate file tests
#          must not be fooled by; man-db to check the manual page; dpkg-dev and
#          file, with which CPack finds the Debian packages' Depends lines, and
#          lintian, Debian's checks of the packages;
#          bindfs and fuse3 for the fault tests' FUSE mirror; gappa and sollya
#          for the machine proofs of the error bounds (proofs/); on x86-64
#          SLEEF for the sincos benchmark's comparison; Python 3's headers
#          and pybind11 to build the Python module (python/), NumPy and
#          pytest to test it; GNU Radio's development files and GNU Radio
#          Companion's compiler grcc for the GNU Radio block (gnuradio/),
#          without the packages GNU Radio merely recommends (its GUI's
#          toolkits, hardware drivers and their firmware);
#   cross  on x86-64, what the aarch64 and ppc64el builds and their tests need:
#          Debian's cross compilers, the arm64 and ppc64el GoogleTest and MPFR
#          through multiarch, and qemu-user-static, registered with
#          binfmt_misc so that aarch64 and ppc64el programs (the tests and the
#          tool they start) run under it. Elsewhere it adds nothing: on an
#          aarch64 or ppc64el machine the native packages are all it takes.
#
#   install_deps.sh [--list] [build|demo|test|cross]
#
# With no tier named, cross: everything scripts/test.sh runs. --list prints
# what the tier would install or set up, one item a line (packages by name,
# then "architecture A", "locale L", "binfmt_misc qemu-Q"), and changes
# nothing.
set -euo pipefail
list=false
if [[ ${1-} == --list ]]; then list=true; shift; fi
tier=${1:-cross}
declare -A rank=([build]=1 [demo]=2 [test]=3 [cross]=4)
[[ -n ${rank[$tier]-} ]] || { echo "install_deps.sh: no tier '$tier'; the tiers are build, demo, test, cross" >&2; exit 2; }
level=${rank[$tier]}

packages=(g++ cmake make pkg-config libmpfr-dev)
((level < 2)) || packages+=(gnuplot-nox)
if ((level >= 3)); then
  packages+=(libgtest-dev clang libclang-rt-14-dev sox locales man-db dpkg-dev file lintian bindfs fuse3 gappa sollya
            python3-dev pybind11-dev python3-numpy python3-pytest)
  # The sincos benchmark compares with SLEEF on x86-64 only.
  [[ $(uname -m) != x86_64 ]] || packages+=(libsleef-dev)
fi
# Each processor built for by cross compiler: Debian's architecture, the
# compiler's triplet, qemu's name.
cross_targets=()
if ((level >= 4)) && [[ $(uname -m) == x86_64 ]]; then
  cross_targets=("arm64 aarch64-linux-gnu aarch64" "ppc64el powerpc64le-linux-gnu ppc64le")
  packages+=(qemu-user-static)
fi
for target in "${cross_targets[@]}"; do
  read -r arch triplet _ <<<"$target"
  packages+=("g++-$triplet" "libgtest-dev:$arch" "libmpfr-dev:$arch" "libgmp-dev:$arch")
done
locale=
((level < 3)) || locale=de_DE.UTF-8
# Below the test tier only what is asked for comes, without the packages it
# merely recommends (groff's imagemagick and ghostscript, through gnuplot's).
install_options=()
((level >= 3)) || install_options=(--no-install-recommends)
# Installed apart, never with what they recommend.
bare_packages=()
((level < 3)) || bare_packages=(gnuradio gnuradio-dev)

if $list; then
  printf '%s\n' "${packages[@]}" "${bare_packages[@]}"
  for target in "${cross_targets[@]}"; do
    read -r arch _ qemu <<<"$target"
    echo "architecture $arch"
    echo "binfmt_misc qemu-$qemu"
  done
  [[ -z $locale ]] || echo "locale $locale"
  exit 0
fi

if [[ $(id -u) -ne 0 ]]; then sudo=sudo; else sudo=; fi
# Another install (apt-get in another shell, unattended-upgrades, a second
# checkout's script) may hold the package manager's lock: wait for it rather
# than fail. apt-get install waits for dpkg's lock when told to, but "apt-get
# update" fails at once on the package lists' lock, so it is tried again while
# the lock is all that stops it (its message read in the C locale). dpkg
# --add-architecture takes no lock.
lock_seconds=900
apt_get() { $sudo env DEBIAN_FRONTEND=noninteractive LC_ALL=C apt-get -o DPkg::Lock::Timeout="$lock_seconds" "$@"; }
until_unlocked() {
  local deadline=$((SECONDS + lock_seconds)) output
  until output=$("$@" 2>&1); do
    if [[ $output != *"Could not get lock"* ]] || ((SECONDS >= deadline)); then
      printf '%s\n' "$output" >&2
      return 1
    fi
    sleep 3
  done
  [[ -z $output ]] || printf '%s\n' "$output"
}

for target in "${cross_targets[@]}"; do
  read -r arch _ _ <<<"$target"
  dpkg --print-foreign-architectures | grep -qx "$arch" || $sudo dpkg --add-architecture "$arch"
done
not_installed() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}
mapfile -t missing < <(not_installed "${packages[@]}")
mapfile -t missing_bare < <(not_installed "${bare_packages[@]}")
if ((${#missing[@]} + ${#missing_bare[@]})); then
  echo "installing: ${missing[*]} ${missing_bare[*]}"
  until_unlocked apt_get update -qq
fi
((${#missing[@]} == 0)) || apt_get install -y -qq "${install_options[@]}" "${missing[@]}" >/dev/null
((${#missing_bare[@]} == 0)) || apt_get install -y -qq --no-install-recommends "${missing_bare[@]}" >/dev/null
if [[ -n $locale ]] && ! locale -a 2>/dev/null | grep -qiE "^${locale%%.*}\.utf-?8$"; then
  $sudo sed -i "s/^# *$locale UTF-8/$locale UTF-8/" /etc/locale.gen
  grep -q "^$locale UTF-8" /etc/locale.gen || echo "$locale UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen >/dev/null
fi
binfmt=/proc/sys/fs/binfmt_misc
for target in "${cross_targets[@]}"; do
  read -r _ _ qemu <<<"$target"
  [[ -e $binfmt/qemu-$qemu ]] && continue
  [[ -e $binfmt/register ]] || $sudo mount -t binfmt_misc binfmt_misc "$binfmt"
  $sudo sh -c "cat /usr/lib/binfmt.d/qemu-$qemu.conf > $binfmt/register"
done
