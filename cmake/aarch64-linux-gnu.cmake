# Cross build for 64-bit ARM with Debian's cross compiler (g++-aarch64-linux-gnu)
# and the arm64 libraries of Debian's multiarch (libgtest-dev:arm64,
# libmpfr-dev:arm64):
#   cmake -S . -B build-aarch64 --toolchain cmake/aarch64-linux-gnu.cmake
# The tests then run under qemu-aarch64 (Debian's qemu-user-static), which
# ctest puts in front of every test program; the built tool runs through it
# as well where binfmt_misc knows the format (scripts/install_deps.sh
# registers it).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Libraries and headers of the target from the multiarch directories; programs
# (cmake, pkg-config, the shells) from the host.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")

# The arm64 loader and libraries are where multiarch puts them, so qemu
# needs no prefix (and with one it hangs in a child that forks and execs).
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static)
