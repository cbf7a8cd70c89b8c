# The processor built for, and the instruction sets its vector code is built
# for: one table for the kernels, the tests and the benchmarks.

# WAVROT_PROCESSOR: x86_64, aarch64 or ppc64le, under whichever name the
# system gives it; any other processor's name in lower case.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(WAVROT_PROCESSOR x86_64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
  set(WAVROT_PROCESSOR aarch64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(ppc64le|powerpc64le)$")
  set(WAVROT_PROCESSOR ppc64le)
else()
  string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" WAVROT_PROCESSOR)
endif()

# The sample values are fixed to the bit: no fast-math and no fused
# multiply-add in anything that computes them, here or in a consumer that
# compiles the inline model functions (tests, fuzz targets, benchmarks).
set(WAVROT_FLOATING_POINT_FLAGS -ffp-contract=off -fno-fast-math)

# The instruction sets of this processor, widest first. Each row: the set's
# name (also the namespace of what is compiled for it), frames per vector,
# the x86-64 level checked at start ("-": every processor of the kind runs
# it), then the compile flags. The vector code is plain C++ over GCC's vector
# types, one source for every row; adding a set is adding a row.
if(WAVROT_PROCESSOR STREQUAL "x86_64")
  set(WAVROT_INSTRUCTION_SETS
    "avx512    8  x86-64-v4  -march=x86-64-v4 -mprefer-vector-width=512"
    "avx2      4  x86-64-v3  -march=x86-64-v3"
    "sse2      2  -          -march=x86-64"
  )
elseif(WAVROT_PROCESSOR STREQUAL "aarch64")
  # Advanced SIMD (NEON), with its fused multiply-add, is in every aarch64 processor.
  set(WAVROT_INSTRUCTION_SETS "neon      2  -          -march=armv8-a")
else()
  # Any other 64-bit little-endian processor: the same source, vectors of
  # two doubles as the compiler builds them for it.
  set(WAVROT_INSTRUCTION_SETS "portable  2  -")
endif()

# wavrot_compile_per_instruction_set(<target> <source> [SETS <name>...])
#
# Compiles <source> once per instruction set of the table (or of those named)
# into the OBJECT library <target>_<name>, with WAVROT_ISA=<name>,
# WAVROT_ISA_WIDTH=<frames per vector>, the set's flags and
# WAVROT_FLOATING_POINT_FLAGS, and adds the objects to <target>, each made
# first into <target>_generated/<target>_<name>.o whose only global symbols
# are those of a namespace named after the set (see below). Writes
# <target>_instruction_sets.inc, on the include path of <target> and of the
# objects, with one line
#   WAVROT_INSTRUCTION_SET(name, width, runs)
# a set, widest first, where runs is `true` or WAVROT_RUNS_LEVEL("<level>"),
# for the code that picks among them. Sets <target>_INSTRUCTION_SET_OBJECTS to
# the OBJECT libraries, <target>_INSTRUCTION_SET_FILES to the objects linked
# and <target>_INSTRUCTION_SET_NAMES to the sets.
if(NOT CMAKE_OBJCOPY)
  message(FATAL_ERROR "wavrot: no objcopy found (binutils), which the vector kernels' objects need")
endif()
function(wavrot_compile_per_instruction_set target source)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "SETS")
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${target}_generated)
  set(table "")
  set(objects "")
  set(files "")
  set(names "")
  foreach(row IN LISTS WAVROT_INSTRUCTION_SETS)
    separate_arguments(flags UNIX_COMMAND "${row}")
    # The first three fields; what remains, none at all for some rows, are the flags.
    list(POP_FRONT flags name width level)
    if(arg_SETS AND NOT name IN_LIST arg_SETS)
      continue()
    endif()
    set(object ${target}_${name})
    add_library(${object} OBJECT ${source})
    target_include_directories(${object} PRIVATE ${PROJECT_SOURCE_DIR}/src ${generated})
    target_compile_definitions(${object} PRIVATE WAVROT_ISA=${name} WAVROT_ISA_WIDTH=${width})
    target_compile_options(${object} PRIVATE ${flags} ${WAVROT_FLOATING_POINT_FLAGS})
    # The kernels end up in the shared library too.
    set_target_properties(${object} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    # Weak copies (std template instances too) built with the set's instructions could stand in for
    # the baseline's: only the set's namespace stays global, and the groups go, as ld merges them by name.
    string(LENGTH "${name}" length)
    set(file ${generated}/${object}${CMAKE_CXX_OUTPUT_EXTENSION})
    add_custom_command(OUTPUT ${file}
      COMMAND ${CMAKE_OBJCOPY} --wildcard "--keep-global-symbol=_ZN*${length}${name}[1-9]*"
              --remove-section=.group $<TARGET_OBJECTS:${object}> ${file}
      DEPENDS ${object} $<TARGET_OBJECTS:${object}>
      COMMENT "Keeping the symbols of ${object} local but for its entry points"
      VERBATIM)
    target_sources(${target} PRIVATE ${file})
    if(level STREQUAL "-")
      string(APPEND table "WAVROT_INSTRUCTION_SET(${name}, ${width}, true)\n")
    else()
      string(APPEND table "WAVROT_INSTRUCTION_SET(${name}, ${width}, WAVROT_RUNS_LEVEL(\"${level}\"))\n")
    endif()
    list(APPEND objects ${object})
    list(APPEND files ${file})
    list(APPEND names ${name})
  endforeach()
  file(CONFIGURE OUTPUT ${generated}/${target}_instruction_sets.inc CONTENT "${table}")
  target_include_directories(${target} PRIVATE ${generated})
  set(${target}_INSTRUCTION_SET_OBJECTS ${objects} PARENT_SCOPE)
  set(${target}_INSTRUCTION_SET_FILES ${files} PARENT_SCOPE)
  set(${target}_INSTRUCTION_SET_NAMES ${names} PARENT_SCOPE)
endfunction()
