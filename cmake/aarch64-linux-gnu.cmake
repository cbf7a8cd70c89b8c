# Cross build for 64-bit ARM with Debian's cross compiler (g++-aarch64-linux-gnu)
# and the arm64 libraries of Debian's multiarch (libgtest-dev:arm64,
# libmpfr-dev:arm64):
#   cmake -S . -B build-aarch64 --toolchain cmake/aarch64-linux-gnu.cmake
# The tests then run under qemu-aarch64 (Debian's qemu-user-static), which
# ctest puts in front of every test program; the built tool runs through it
# as well where binfmt_misc knows the format (scripts/install_deps.sh
# registers it).
set(wavrot_cross_triple aarch64-linux-gnu)
set(wavrot_cross_processor aarch64)
set(wavrot_cross_emulator qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
