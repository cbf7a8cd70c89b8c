# What a cross build with Debian's cross compiler and multiarch libraries
# shares, whatever the target: the toolchain file that includes this sets
# wavrot_cross_triple (the GNU triple, as in aarch64-linux-gnu),
# wavrot_cross_processor and wavrot_cross_emulator (the qemu-user-static
# program that runs the target's programs).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${wavrot_cross_processor})

set(CMAKE_C_COMPILER ${wavrot_cross_triple}-gcc)
set(CMAKE_CXX_COMPILER ${wavrot_cross_triple}-g++)
# CMake takes the target's binutils (ar, nm, objcopy, readelf) by the same
# prefix; the kernels' objects are rewritten and checked with them.

# Libraries and headers of the target from the multiarch directories; programs
# (cmake, pkg-config, the shells) from the host.
set(CMAKE_LIBRARY_ARCHITECTURE ${wavrot_cross_triple})
set(CMAKE_FIND_ROOT_PATH /usr/${wavrot_cross_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${wavrot_cross_triple}/pkgconfig:/usr/share/pkgconfig")

# The target's loader and C library are where multiarch puts them, so qemu
# needs no prefix. With one it hangs in a child that forks and execs
# (aarch64), or mixes the cross compiler's C library, another version, with
# the multiarch one and aborts (ppc64el).
set(CMAKE_CROSSCOMPILING_EMULATOR ${wavrot_cross_emulator})
