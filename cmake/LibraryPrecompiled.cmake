# The precompiled header of library code: the standard headers most library sources include,
# parsed once a build instead of once a source, in GCC's checked configurations (make tsan, or
# a test folder configured with GCC); optimised and clang builds (make test's among them) go
# without it (see below).
#
# Two targets carry it, one for position-dependent and one for position-independent code (the
# compilers refuse a header precompiled with the other setting); every library of
# qm_add_library reuses one of them (target_precompile_headers REUSE_FROM), so the header is
# compiled with the libraries' own flags. A library with compile options of its own, and a
# source with options of its own or in C, compiles without it. -Winvalid-pch (added by CMake)
# and -Werror turn a header the compiler would refuse into a build error, not a silent parse.
#
# The list is the standard headers that reach the most library sources, directly or through the
# kernel's headers (the first eighteen reach from about half to all of them). Loading the header
# costs a source about 0.2 s, parsing these headers about 1 s.
option(QM_LIBRARY_PCH "Compile library sources with the shared precompiled header of standard headers" ON)
set(QM_LIBRARY_PCH_HEADERS
    <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <climits> <string> <string_view> <vector>
    <system_error> <tuple> <atomic> <limits> <utility> <ostream> <mutex> <memory>
    <unordered_map> <algorithm> <map> <array> <condition_variable> <cmath> <deque>
    <functional>)

# Only GCC's checked builds take it. GCC drops the system-header mark of code it reads from a
# precompiled header, so at -O3 its optimiser's warnings fire inside libstdc++ (stringop-overflow
# and use-after-free on inlined string copies that compile cleanly without the header); forcing
# the same headers in as text instead made a release source cost about 1.8 times as much, for
# every cold `make run`. Clang, with the header, reports private fields unused that it lets pass
# without it (the test and fuzz builds). Those builds compile library sources as written; a
# source that leans on the header without including what it uses fails there, loudly.
if(QM_LIBRARY_PCH AND (QM_OPTIMISED_BUILD OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU"))
  # Nothing to set up: qm_library_pch finds no header target.
elseif(QM_LIBRARY_PCH)
  foreach(_pic OFF ON)
    set(_target qm_lib_pch)
    if(_pic)
      set(_target qm_lib_pch_pic)
    endif()
    add_library(${_target} STATIC ${PROJECT_SOURCE_DIR}/cmake/PrecompiledHeaderCarrier.cpp)
    set_target_properties(${_target} PROPERTIES POSITION_INDEPENDENT_CODE ${_pic})
    target_compile_options(${_target} PRIVATE ${QM_WARNINGS})
    target_link_libraries(${_target} PRIVATE Threads::Threads)
    target_precompile_headers(${_target} PRIVATE ${QM_LIBRARY_PCH_HEADERS})
  endforeach()
endif()

# qm_library_pch(<target>)
# Gives a library the shared precompiled header once every folder has set it up (qm_add_library
# defers the call to the end of the top folder: a library's settings may come from another
# folder, as AxlKernel's folder makes compat_xinput position-independent).
function(qm_library_pch target)
  if(NOT TARGET qm_lib_pch)
    return()
  endif()
  # The header's flags are the libraries' flags: a library with options of its own (or a
  # header of its own) keeps to plain sources.
  get_target_property(_opts ${target} COMPILE_OPTIONS)
  get_directory_property(_header_opts DIRECTORY "${PROJECT_SOURCE_DIR}" COMPILE_OPTIONS)
  list(APPEND _header_opts ${QM_WARNINGS})
  get_target_property(_flags ${target} COMPILE_FLAGS)
  get_target_property(_own ${target} PRECOMPILE_HEADERS)
  get_target_property(_reuse ${target} PRECOMPILE_HEADERS_REUSE_FROM)
  if(NOT "${_opts}" STREQUAL "${_header_opts}" OR _flags OR _own OR _reuse)
    return()
  endif()
  get_target_property(_srcs ${target} SOURCES)
  get_target_property(_dir ${target} SOURCE_DIR)
  foreach(_s IN LISTS _srcs)
    cmake_path(ABSOLUTE_PATH _s BASE_DIRECTORY "${_dir}" NORMALIZE OUTPUT_VARIABLE _abs)
    get_source_file_property(_sopts "${_abs}" TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
    get_source_file_property(_sflags "${_abs}" TARGET_DIRECTORY ${target} COMPILE_FLAGS)
    if(NOT _s MATCHES "\\.(cpp|cc|cxx)$" OR _sopts OR _sflags)
      set_property(SOURCE "${_abs}" TARGET_DIRECTORY ${target} PROPERTY SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
  get_target_property(_pic ${target} POSITION_INDEPENDENT_CODE)
  if(_pic)
    target_precompile_headers(${target} REUSE_FROM qm_lib_pch_pic)
  else()
    target_precompile_headers(${target} REUSE_FROM qm_lib_pch)
  endif()
endfunction()
