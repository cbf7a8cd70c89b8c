#!/usr/bin/env bash
# The demo installs no more than building needs and gnuplot. The demo tier of
# scripts/install_deps.sh lists exactly those packages and no other setup (no
# foreign architecture, locale or emulator), each tier holds the one before
# it, and scripts/demo.sh asks for that tier alone and configures a build
# that needs nothing else: it runs here in a copy of the tree whose
# install_deps.sh only records what it was asked for, with GoogleTest hidden
# from CMake, up to the point where it would compile.
#
#   check_demo_tier.sh SOURCE_DIR CMAKE
set -euo pipefail
source_dir=$1 real_cmake=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

listed() { bash "$source_dir/scripts/install_deps.sh" --list "$1" | sort; }
build_tier=$(printf '%s\n' g++ cmake make pkg-config libmpfr-dev | sort)
demo_tier=$(printf '%s\n' g++ cmake make pkg-config libmpfr-dev gnuplot-nox | sort)
[[ $(listed build) == "$build_tier" ]] || fail "the build tier lists"$'\n'"$(listed build)"$'\n'"instead of"$'\n'"$build_tier"
[[ $(listed demo) == "$demo_tier" ]] || fail "the demo tier lists"$'\n'"$(listed demo)"$'\n'"instead of"$'\n'"$demo_tier"
previous=build
for tier in demo test cross; do
  left_out=$(comm -23 <(listed "$previous") <(listed "$tier"))
  [[ -z $left_out ]] || fail "the $tier tier leaves out what the $previous tier installs: $left_out"
  previous=$tier
done
! bash "$source_dir/scripts/install_deps.sh" --list everything >/dev/null 2>&1 || fail "an unknown tier was accepted"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/wavrot-demo-tier.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
tree=$scratch/tree
mkdir -p "$tree/scripts" "$scratch/bin"
for entry in "$source_dir"/*; do
  [[ $(basename "$entry") == @(scripts|build*) ]] || ln -s "$entry" "$tree/"
done
cp "$source_dir/scripts/demo.sh" "$tree/scripts/"
cat >"$tree/scripts/install_deps.sh" <<EOF
printf 'install_deps.sh [%s]\n' "\$*" >>"$scratch/asked"
EOF
# CMake configures for real, without GoogleTest; the build stops the demo.
cat >"$scratch/bin/cmake" <<EOF
#!/usr/bin/env bash
if [[ \$1 == --build ]]; then echo built >>"$scratch/asked"; exit 3; fi
exec "$real_cmake" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON "\$@"
EOF
chmod +x "$scratch/bin/cmake"

status=0
PATH=$scratch/bin:$PATH bash "$tree/scripts/demo.sh" >"$scratch/demo.log" 2>&1 || status=$?
asked=$(cat "$scratch/asked" 2>/dev/null || true)
[[ $asked == $'install_deps.sh [demo]\nbuilt' ]] || {
  cat "$scratch/demo.log" >&2
  fail "the demo called"$'\n'"${asked:-nothing}"$'\n'"instead of install_deps.sh for the demo tier alone, then the build (status $status)"
}
[[ ! -e $tree/build ]] || fail "the demo configured build/, the test command's build directory"
echo "the demo installs the build tier and gnuplot only, and configures without GoogleTest"
