# Installation and the Debian package.
#
#   cmake --install build --prefix /usr/local   # bin/, share/man/man1/, share/doc/wavrot/
#   cd build && cpack -G DEB                      # wavrot_<version>_<arch>.deb, installing under /usr

include(GNUInstallDirs)

# The tool is the component "tool"; the library's components "library" and
# "development" are installed by src/library/CMakeLists.txt.
install(TARGETS wavrot RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
install(FILES ${PROJECT_SOURCE_DIR}/man/wavrot.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tool)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT tool)
# Beside the README, which links to them.
install(FILES ${PROJECT_SOURCE_DIR}/docs/design.md ${PROJECT_SOURCE_DIR}/docs/testing.md
              ${PROJECT_SOURCE_DIR}/docs/benchmarks.md DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs COMPONENT tool)

set(WAVROT_PACKAGE_CONTACT "wavrot maintainers <wavrot@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME wavrot)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${WAVROT_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "shift the spectrum of an I/Q recording kept as a stereo float WAVE file")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
# The package holds the tool's component alone.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};tool;/")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The package's architecture is the binary's, in a cross build too (CPack
# would take the build machine's): Debian's name for the target's multiarch
# triplet, which CMake finds from the compiler or the toolchain file sets.
set(WAVROT_DEBIAN_ARCHITECTURE "")
if(CMAKE_LIBRARY_ARCHITECTURE)
  execute_process(COMMAND dpkg-architecture -t${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
                  OUTPUT_VARIABLE WAVROT_DEBIAN_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT WAVROT_DEBIAN_ARCHITECTURE)
  # No dpkg-dev here: Debian's names of the processors the README names.
  if(WAVROT_PROCESSOR STREQUAL "x86_64")
    set(WAVROT_DEBIAN_ARCHITECTURE amd64)
  elseif(WAVROT_PROCESSOR STREQUAL "aarch64")
    set(WAVROT_DEBIAN_ARCHITECTURE arm64)
  elseif(WAVROT_PROCESSOR STREQUAL "ppc64le")
    set(WAVROT_DEBIAN_ARCHITECTURE ppc64el)
  else()
    set(WAVROT_DEBIAN_ARCHITECTURE ${WAVROT_PROCESSOR})
  endif()
endif()
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${WAVROT_DEBIAN_ARCHITECTURE})
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The Depends line comes from the libraries the binary really links
# (dpkg-shlibdeps, from dpkg-dev): libc, libstdc++, libgcc, and MPFR and GMP,
# which decide the rare roundings of the reference's sine and cosine.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The summary above becomes the first line of the package's Description.
set(CPACK_PACKAGE_DESCRIPTION
    "wavrot multiplies every frame (a, b) of a stereo 32-bit float WAVE file,
taken as the complex sample a + jb, by a phasor turning at rate*fs/125 Hz,
where rate is the first number in the file df.txt of the working
directory. The output is fixed to the bit and written in one streaming
pass in constant memory.")

include(CPack)
