# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) once it has installed each component
# into its staging tree, before the packages are made: what Debian asks of a
# package's files and debhelper would do, and which a plain "cmake --install"
# into a prefix should not do.
#   - usr/share/doc/<package>/ gets the copyright file and the changelog,
#     gzipped as changelog.Debian.gz;
#   - usr/share/lintian/overrides/<package> gets the package's lintian
#     overrides, cmake/debian/<package>.lintian-overrides, where it has some;
#   - manual pages are gzipped, and a page that only sources another (".so")
#     becomes a symbolic link to it;
#   - every file gets mode 0644, but the programs of usr/bin 0755;
#   - binaries and static libraries lose their .comment section (the
#     compiler's version), as dh_strip removes it, and binaries their run
#     path: under /usr the loader finds libwavrot.so.1 where it looks anyway.
# Compressed with gzip -9n: no name or time stamp, so the same bytes each time.

function(gzip_into source destination)
  execute_process(COMMAND gzip -9nc ${source} OUTPUT_FILE ${destination} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${source} failed")
  endif()
endfunction()

foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${component} name)
  set(package ${CPACK_DEBIAN_${name}_PACKAGE_NAME})
  set(root ${CPACK_TEMPORARY_DIRECTORY}/${component}${CPACK_PACKAGING_INSTALL_PREFIX})

  set(doc ${root}/share/doc/${package})
  file(MAKE_DIRECTORY ${doc})
  file(COPY_FILE ${CPACK_WAVROT_DEBIAN_DIR}/copyright ${doc}/copyright)
  gzip_into(${CPACK_WAVROT_DEBIAN_DIR}/changelog ${doc}/changelog.Debian.gz)
  set(overrides ${CPACK_WAVROT_DEBIAN_SOURCE_DIR}/${package}.lintian-overrides)
  if(EXISTS ${overrides})
    file(MAKE_DIRECTORY ${root}/share/lintian/overrides)
    file(COPY_FILE ${overrides} ${root}/share/lintian/overrides/${package})
  endif()

  file(GLOB pages LIST_DIRECTORIES false ${root}/share/man/man*/*)
  foreach(page IN LISTS pages)
    if(page MATCHES "\\.gz$" OR IS_SYMLINK ${page})
      continue()
    endif()
    file(STRINGS ${page} lines LIMIT_COUNT 2)
    if(lines MATCHES "^\\.so (man[^/]+)/([^/ ]+)$")
      # ".so man3/wavrot.3" in man3/ -> wavrot.3.gz, in another section -> ../man3/wavrot.3.gz
      set(target_section ${CMAKE_MATCH_1})
      set(target ${CMAKE_MATCH_2}.gz)
      get_filename_component(section ${page} DIRECTORY)
      get_filename_component(section ${section} NAME)
      if(NOT section STREQUAL target_section)
        set(target ../${target_section}/${target})
      endif()
      file(REMOVE ${page})
      file(CREATE_LINK ${target} ${page}.gz SYMBOLIC)
    else()
      gzip_into(${page} ${page}.gz)
      file(REMOVE ${page})
    endif()
  endforeach()

  file(GLOB_RECURSE files LIST_DIRECTORIES false ${root}/*)
  foreach(file IN LISTS files)
    if(IS_SYMLINK ${file})
      continue()
    endif()
    file(RELATIVE_PATH path ${root} ${file})
    if(path MATCHES "^bin/")
      file(CHMOD ${file} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    else()
      file(CHMOD ${file} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endif()
    file(READ ${file} magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
      file(RPATH_REMOVE FILE ${file})
    endif()
    # ELF, or an archive ("!<ar"), kept free of time stamps (-D)
    if(magic MATCHES "^(7f454c46|213c6172)$" AND CPACK_WAVROT_OBJCOPY)
      execute_process(COMMAND ${CPACK_WAVROT_OBJCOPY} -D --remove-section=.comment ${file} RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR "objcopy --remove-section=.comment ${file} failed")
      endif()
    endif()
  endforeach()
endforeach()

# With the run paths gone, dpkg-shlibdeps finds libwavrot.so.1, which the
# Python module needs, in the library's staging tree; the module's Depends
# names the library's package itself.
file(GLOB_RECURSE libraries LIST_DIRECTORIES false ${CPACK_TEMPORARY_DIRECTORY}/*.so.[0-9]*)
set(library_dirs "")
foreach(library IN LISTS libraries)
  get_filename_component(directory ${library} DIRECTORY)
  list(APPEND library_dirs ${directory})
endforeach()
list(REMOVE_DUPLICATES library_dirs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${library_dirs})
