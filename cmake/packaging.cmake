# Installation, and Debian packages: one a component, as Debian splits a library.
#
#   cmake --install build --prefix /usr/local   # every component: bin/, share/man/, share/doc/wavrot/, ...
#   cd build && cpack -G DEB                      # <package>_<version>-1_<arch>.deb a component, under /usr
#
# The components: "tool" (here), "library" and "development" (src/library/),
# "python" (python/), "gnuradio" (gnuradio/); a component becomes a package
# by one call of wavrot_debian_package below. The packages get what Debian
# asks of each (lintian checks them, tests/shell/check_package.sh): a
# machine-readable copyright file and a gzipped changelog in
# usr/share/doc/<package>/, gzipped manual pages, no run paths and the few
# lintian overrides a package needs (cmake/debian/staging.cmake, once CPack
# has installed each component), the ldconfig trigger and shlibs of each
# shared library, and the hardening flags of cmake/hardening.cmake.

include(GNUInstallDirs)

install(TARGETS wavrot RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
install(FILES ${PROJECT_SOURCE_DIR}/man/wavrot.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tool)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT tool)
# Beside the README, which links to them.
install(FILES ${PROJECT_SOURCE_DIR}/docs/design.md ${PROJECT_SOURCE_DIR}/docs/testing.md
              ${PROJECT_SOURCE_DIR}/docs/benchmarks.md DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs COMPONENT tool)
# A position-independent executable, as Debian's compilers make by default,
# asked for so that the link says -pie with any compiler.
set_target_properties(wavrot PROPERTIES POSITION_INDEPENDENT_CODE ON)

# The maintainer is the author of the latest commit, as git knows them, read
# at each configure; a source tree without git takes the one written here.
# -DWAVROT_DEBIAN_MAINTAINER="Name <address>" sets another.
if(NOT WAVROT_DEBIAN_MAINTAINER)
  set(WAVROT_DEBIAN_MAINTAINER "Seed fa9f83f2 maintainers <maintainers@users.noreply.c-seed-fa9f83f2.example>")
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} log -1 --format=%an <%ae>
                    OUTPUT_VARIABLE author OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE status)
    if(status EQUAL 0 AND author MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
      set(WAVROT_DEBIAN_MAINTAINER "${author}")
    endif()
  endif()
endif()

# The files every package carries in usr/share/doc/<package>/: the copyright
# in Debian's machine-readable format, its licence text taken from LICENSE,
# and the changelog, gzipped by the staging script.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)\n\n(.*)" licence "${licence}")
set(WAVROT_COPYRIGHT "${CMAKE_MATCH_1}")
# The text after the copyright line, as a Debian field's continuation lines:
# each one indented, an empty one written " .".
string(STRIP "${CMAKE_MATCH_2}" licence_text)
string(REPLACE "\n\n" "\n.\n" licence_text "${licence_text}")
string(REPLACE "\n" "\n " licence_text "${licence_text}")
set(WAVROT_LICENSE_TEXT " ${licence_text}")
set(debian_dir ${PROJECT_BINARY_DIR}/debian)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/copyright.in ${debian_dir}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${debian_dir}/changelog @ONLY)

set(CPACK_PACKAGE_NAME wavrot)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${WAVROT_DEBIAN_MAINTAINER}")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEB_COMPONENT_INSTALL ON)
# Debian's first revision of the upstream version, whose changelog is
# changelog.Debian.gz; cmake/debian/changelog.in names it.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SOURCE wavrot)
set(debian_version ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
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
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Each package's Depends line comes from the libraries its binaries really
# link (dpkg-shlibdeps, from dpkg-dev), and the rows below add the rest.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The control files get Debian's modes (0644, and 0755 for scripts).
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian/staging.cmake)
set(CPACK_WAVROT_DEBIAN_DIR ${debian_dir})
set(CPACK_WAVROT_DEBIAN_SOURCE_DIR ${PROJECT_SOURCE_DIR}/cmake/debian)
set(CPACK_WAVROT_OBJCOPY ${CMAKE_OBJCOPY})

# wavrot_debian_package(<component> <package> <section> <depends> <summary> <description>)
#
# Makes a Debian package of an install component, if the build has it. The
# depends are those dpkg-shlibdeps cannot find ("" for none); the summary is
# the Description's first line, the description the lines after it.
set(WAVROT_DEBIAN_COMPONENTS "")
get_cmake_property(installed_components COMPONENTS)
function(wavrot_debian_package component package section depends summary description)
  if(NOT component IN_LIST installed_components)
    return()
  endif()
  string(TOUPPER ${component} name)
  set(CPACK_DEBIAN_${name}_PACKAGE_NAME ${package} PARENT_SCOPE)
  set(CPACK_DEBIAN_${name}_PACKAGE_SECTION ${section} PARENT_SCOPE)
  set(CPACK_DEBIAN_${name}_PACKAGE_DEPENDS "${depends}" PARENT_SCOPE)
  set(CPACK_COMPONENT_${name}_DESCRIPTION "${summary}\n${description}" PARENT_SCOPE)
  set(WAVROT_DEBIAN_COMPONENTS ${WAVROT_DEBIAN_COMPONENTS} ${component} PARENT_SCOPE)
  set(CPACK_DEBIAN_${name}_FILE_NAME DEB-DEFAULT PARENT_SCOPE)
endfunction()

wavrot_debian_package(tool wavrot sound ""
  "shift the spectrum of an I/Q recording kept as a stereo float WAVE file"
  "wavrot multiplies every frame (a, b) of a stereo 32-bit float WAVE file,
taken as the complex sample a + jb, by a phasor turning at rate*fs/125 Hz,
where rate is the first number in the file df.txt of the working
directory. The output is fixed to the bit and written in one streaming
pass in constant memory.")

set(about_library "libwavrot rotates I/Q samples in memory, bit for bit as the wavrot tool
rotates a recording, behind a small C interface.")
wavrot_debian_package(library libwavrot1 libs ""
  "spectrum shift of I/Q samples fixed to the bit - shared library"
  "${about_library}
.
This package holds the shared library.")
# The shared library's package: a shlibs file, by which the packages built
# against it depend on it, and dpkg's ldconfig trigger, which refreshes the
# loader's cache once at the end of a run of dpkg. CPack would also write a
# postinst and a postrm calling ldconfig, which Debian has replaced by the
# trigger; naming a postinst and a postrm among the control files stops it,
# and as these two are never written, none is packaged (CPack warns that they
# are missing).
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/triggers
    ${debian_dir}/no_ldconfig_call/postinst ${debian_dir}/no_ldconfig_call/postrm)
wavrot_debian_package(development libwavrot-dev libdevel "libwavrot1 (= ${debian_version})"
  "spectrum shift of I/Q samples fixed to the bit - development files"
  "${about_library}
.
This package holds the header, the static library, the pkg-config and CMake
package files and the manual pages of the interface.")

# The module's file name holds the Python version it is built for
# (wavrot.cpython-311-...so), which only that Python imports. It loads
# libwavrot.so.1 through the C interface's ABI, as shlibs has it.
if(WAVROT_PYTHON OR WAVROT_GNURADIO)
  math(EXPR next_minor "${Python3_VERSION_MINOR} + 1")
  set(python_abi "python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}~), python3 (<< ${Python3_VERSION_MAJOR}.${next_minor})")
endif()
wavrot_debian_package(python python3-wavrot python
  "libwavrot1 (>= ${debian_version}), python3-numpy, ${python_abi}"
  "spectrum shift of I/Q samples fixed to the bit - Python 3 module"
  "${about_library}
.
This package holds the Python 3 module wavrot, which rotates NumPy arrays.")

# The block's bindings extend the classes of gnuradio.gr (package gnuradio),
# built on a runtime library whose ABI changes with every release
# (libgnuradio-runtime.so.3.10.5): only the release built against will do.
# The block's library gets a shlibs file and the ldconfig trigger, as
# libwavrot's does.
if(WAVROT_GNURADIO)
  get_directory_property(gnuradio_version DIRECTORY gnuradio DEFINITION Gnuradio_VERSION)
  string(REGEX MATCH "^([0-9]+\\.[0-9]+)\\.([0-9]+)" gnuradio_release "${gnuradio_version}")
  math(EXPR next_patch "${CMAKE_MATCH_2} + 1")
  set(gnuradio_abi "gnuradio (>= ${gnuradio_release}), gnuradio (<< ${CMAKE_MATCH_1}.${next_patch})")
  set(CPACK_DEBIAN_GNURADIO_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/triggers
      ${debian_dir}/no_ldconfig_call/postinst ${debian_dir}/no_ldconfig_call/postrm)
endif()
wavrot_debian_package(gnuradio gr-wavrot comm "libwavrot1 (>= ${debian_version}), ${gnuradio_abi}, ${python_abi}"
  "spectrum shift of I/Q samples fixed to the bit - GNU Radio block"
  "${about_library}
.
This package holds the GNU Radio 3.10 block wavrot.rotator_cc, which
shifts a stream of complex samples as libwavrot does, with its Python
package gnuradio.wavrot, its GNU Radio Companion block, an example
flowgraph, and the block's library, C++ headers and CMake package for
C++ flowgraphs.")

# Only the components listed are packaged: an install rule left without a
# component never makes a package of its own.
set(CPACK_COMPONENTS_ALL ${WAVROT_DEBIAN_COMPONENTS})
include(CPack)
