# Debian's hardening flags (dpkg-buildflags with hardening=+all) for the
# Release build, the one that is packaged: a stack protector, the checked
# string and memory functions of _FORTIFY_SOURCE (which needs the optimiser),
# relocations made read-only and bound at start. The tool is built as a
# position-independent executable (cmake/packaging.cmake). None of them
# touches floating point: the output bits stay the same. Left out under the
# sanitizers, whose own checks the fortified functions would bypass.
option(WAVROT_HARDENING "Build Release with Debian's hardening flags" ON)
include(CheckPIESupported)
check_pie_supported()
if(WAVROT_HARDENING AND NOT WAVROT_SANITIZE AND NOT WAVROT_FUZZ)
  set(release $<CONFIG:Release>)
  # -U first: some compilers define _FORTIFY_SOURCE themselves.
  add_compile_options($<${release}:-fstack-protector-strong> $<${release}:-U_FORTIFY_SOURCE>
                      $<${release}:-D_FORTIFY_SOURCE=2>)
  add_link_options($<${release}:LINKER:-z,relro> $<${release}:LINKER:-z,now>)
endif()
