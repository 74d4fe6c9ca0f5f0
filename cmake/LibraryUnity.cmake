# Unity batches of library code: the listed sources of each library of qm_add_library compile
# in batches, each batch one generated source that includes them by their path from the source
# root (so a clone in another folder still hits the compiler cache), and the project headers
# they share are parsed, and their inline code emitted, once a batch instead of once a source.
#
# Only the sources listed in cmake/UnityLibrarySources.txt are batched, each known to compile
# and pass in its batch; a new source, or one whose names clash with another's (helpers of the
# same name in anonymous namespaces), compiles on its own and leaves the batches as they were.
# Batches are runs of listed sources in their library's order. QM_UNITY_LIBRARIES_TRY=ON
# batches every source, to try sources before listing them. Editing a batched source recompiles
# its batch.
#
# Optimised builds (release, bench, fuzz) compile library sources one by one: the list was
# checked in unoptimised builds only (the checked build and clang's syntax check), and the
# batches serve the checked build most.
if(QM_OPTIMISED_BUILD)
  set(_qm_unity_libraries_default OFF)
else()
  set(_qm_unity_libraries_default ON)
endif()
option(QM_UNITY_LIBRARIES "Compile the listed library sources in unity batches"
       ${_qm_unity_libraries_default})
option(QM_UNITY_LIBRARIES_TRY "Compile every library source in unity batches (to try them)" OFF)
set(QM_UNITY_LIBRARY_BATCH 8 CACHE STRING "Library sources in one unity batch")
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/UnityLibrarySources.txt" QM_UNITY_LIBRARY_SOURCES
     REGEX "^[^#]")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${CMAKE_CURRENT_LIST_DIR}/UnityLibrarySources.txt")

# qm_library_unity(<target>)
# Batches a library's listed sources (qm_add_library defers the call to the end of the top
# folder, after qm_library_pch, so the batches take the library's precompiled header).
function(qm_library_unity target)
  if(NOT QM_UNITY_LIBRARIES OR QM_UNITY_LIBRARY_BATCH LESS 2)
    return()
  endif()
  get_target_property(_srcs ${target} SOURCES)
  get_target_property(_dir ${target} SOURCE_DIR)
  set(_kept)
  set(_batched)
  foreach(_s IN LISTS _srcs)
    cmake_path(ABSOLUTE_PATH _s BASE_DIRECTORY "${_dir}" NORMALIZE OUTPUT_VARIABLE _abs)
    cmake_path(RELATIVE_PATH _abs BASE_DIRECTORY "${PROJECT_SOURCE_DIR}" OUTPUT_VARIABLE _rel)
    set(_alone OFF)
    # Sources with settings of their own compile on their own.
    foreach(_p COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES
               SKIP_UNITY_BUILD_INCLUSION HEADER_FILE_ONLY)
      get_source_file_property(_v "${_abs}" TARGET_DIRECTORY ${target} ${_p})
      if(_v)
        set(_alone ON)
      endif()
    endforeach()
    if(NOT QM_UNITY_LIBRARIES_TRY AND NOT _rel IN_LIST QM_UNITY_LIBRARY_SOURCES)
      set(_alone ON)
    endif()
    if(_alone OR NOT _s MATCHES "\\.cpp$" OR _rel MATCHES "^\\.\\." OR _s MATCHES "^\\$<")
      list(APPEND _kept "${_s}")
    else()
      list(APPEND _batched "${_rel}")
    endif()
  endforeach()
  list(LENGTH _batched _count)
  if(_count LESS 2)
    return()
  endif()
  get_target_property(_bin ${target} BINARY_DIR)
  qm_write_unity_batches(${target} FOLDER "${_bin}/${target}.batches" FILE batch BY qm_library_unity
                         BATCH ${QM_UNITY_LIBRARY_BATCH} FIRST 0 OUT_FILES _files OUT_NEXT _next
                         SOURCES ${_batched})
  set_property(TARGET ${target} PROPERTY SOURCES ${_kept} ${_files})
endfunction()
