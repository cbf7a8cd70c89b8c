# Cross build for 64-bit little-endian POWER with Debian's cross compiler
# (g++-powerpc64le-linux-gnu) and the ppc64el libraries of Debian's multiarch
# (libgtest-dev:ppc64el, libmpfr-dev:ppc64el):
#   cmake -S . -B build-ppc64el --toolchain cmake/powerpc64le-linux-gnu.cmake
# The tests then run under qemu-ppc64le (Debian's qemu-user-static), which
# ctest puts in front of every test program; the built tool runs through it
# as well where binfmt_misc knows the format (scripts/install_deps.sh
# registers it).
set(wavrot_cross_triple powerpc64le-linux-gnu)
set(wavrot_cross_processor ppc64le)
set(wavrot_cross_emulator qemu-ppc64le-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
