# Cross build for 64-bit little-endian POWER with Debian's cross compiler
# (g++-powerpc64le-linux-gnu) and the ppc64el libraries of Debian's multiarch
# (libgtest-dev:ppc64el, libmpfr-dev:ppc64el):
#   cmake -S . -B build-ppc64el --toolchain cmake/powerpc64le-linux-gnu.cmake
# The tests then run under qemu-ppc64le (Debian's qemu-user-static), which
# ctest puts in front of every test program; the built tool runs through it
# as well where binfmt_misc knows the format (scripts/install_deps.sh
# registers it).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)

set(CMAKE_C_COMPILER powerpc64le-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER powerpc64le-linux-gnu-g++)

# Libraries and headers of the target from the multiarch directories; programs
# (cmake, pkg-config, the shells) from the host.
set(CMAKE_LIBRARY_ARCHITECTURE powerpc64le-linux-gnu)
set(CMAKE_FIND_ROOT_PATH /usr/powerpc64le-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/powerpc64le-linux-gnu/pkgconfig:/usr/share/pkgconfig")

# The ppc64el loader and C library are where multiarch puts them, so qemu
# needs no prefix. With the cross compiler's root as prefix, its C library
# (another version) would mix with the multiarch one and the run abort.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-ppc64le-static)
