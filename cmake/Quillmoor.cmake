# Helpers shared by every subsystem's CMakeLists.

# Warnings are errors in our own code only.
set(QM_WARNINGS -Wall -Wextra -Werror)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # GCC 12 reports false -Wrestrict overlaps inside libstdc++'s string code at -O3.
  list(APPEND QM_WARNINGS -Wno-restrict)
endif()

# Test and fuzz-corpus code is compiled without optimisation: it keeps the sanitizers, the
# libraries it drives keep the configuration's flags, and a test source compiles in half the
# time. The options come last on the command line, so -O0 wins over the configuration's -O.
set(QM_TEST_CODE_OPTIONS -O0)

# Unity builds of test code: the sources of a test executable or test-support library are
# compiled in batches, each batch one generated source that includes them, so the headers
# they share are parsed and their inline code emitted once a batch instead of once a source.
# The generated sources name the sources relative to the source root (found through its
# include folder), so they read the same in every clone and the compiler cache still hits
# for a fresh clone in another folder. Sources with compile settings of their own are
# batched only with sources of the same settings, which the batch then takes.
option(QM_UNITY_TESTS "Compile test code in unity batches" ON)
set(QM_UNITY_BATCH 8 CACHE STRING "Test sources in one unity batch")
# The test targets built in batches: each was built, run and measured both ways with the
# compiler cache off, and kept where its sources took at least 5 % and 2 CPU-s less in batches
# (49 targets: 2,164 CPU-s single, 1,340 in batches). The others gained too little (one
# source or two, or shared test support), or were slower (FrontEndFakes).
set(QM_UNITY_TARGETS
    AIBehaviorTests AIDirectorTests AINavigationTests AIPhysicsTests AppKernelTests
    AppResourcesTests AppScriptTests AppShellTests AudioCodecsTests AudioDspTests
    AudioLayerTests AudioMiddlewareTests AudioPlugInsTests AudioSfx4Tests AxlHTTPServerTests
    AxlInternetTests AxlKernelTests DataDescriptorsTests FrontEndStateTests GameClientTests
    GameSoundTests GameplayRulesTests GraphicsMaterialsTests GraphicsMeshCutTests
    GraphicsMeshTests GraphicsMeshUploadTests GraphicsModelBuildTests GraphicsModelInstanceTests
    GraphicsModelWorldTests GraphicsTexturesTests GraphicsWorldTests KeldSDKTests
    KeldTestSupport LuaGameBindingsTests LuaScriptingTests MatchTestingTests PatchEngineTests
    PixorTests SimAssetsTests SimComponentsTests SimGlobalDataTests SimulatorCoreTests
    TzWareTests VardaSDKTests WebApiTests WebCrashTests WebKitTests WebTelemetryTests WebUITests)
# The test sources known to compile and pass in their batches (cmake/UnityTestSources.txt).
# Only these are batched, in the order of their target's sources, so a new source, or one that
# would clash with another's names, compiles on its own and leaves the batches as they were.
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/UnityTestSources.txt" QM_UNITY_SOURCES REGEX "^[^#]")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/UnityTestSources.txt")

# QM_UNITY_TRY=ON batches every source of every test target, to try sources and targets not
# yet in the lists.
option(QM_UNITY_TRY "Compile every test target in unity batches (to try them)" OFF)

function(qm_unity_sources target)
  if(NOT QM_UNITY_TESTS OR QM_UNITY_BATCH LESS 2)
    return()
  endif()
  if(NOT target IN_LIST QM_UNITY_TARGETS AND NOT QM_UNITY_TRY)
    return()
  endif()
  get_target_property(_srcs ${target} SOURCES)
  get_target_property(_dir ${target} SOURCE_DIR)
  set(_props COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
  set(_kept)
  set(_keys)
  foreach(_s IN LISTS _srcs)
    cmake_path(ABSOLUTE_PATH _s BASE_DIRECTORY "${_dir}" NORMALIZE OUTPUT_VARIABLE _abs)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${_abs}" NORMALIZE _inside)
    get_source_file_property(_skip "${_abs}" SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(_header "${_abs}" HEADER_FILE_ONLY)
    cmake_path(RELATIVE_PATH _abs BASE_DIRECTORY "${PROJECT_SOURCE_DIR}" OUTPUT_VARIABLE _rel)
    if(NOT QM_UNITY_TRY AND NOT _rel IN_LIST QM_UNITY_SOURCES)
      set(_skip ON)
    endif()
    if(NOT _s MATCHES "\\.cpp$" OR NOT _inside OR _skip OR _header OR _s MATCHES "^\\$<")
      list(APPEND _kept "${_s}")
      continue()
    endif()
    # The sources' own settings make the key of their group.
    set(_key "")
    foreach(_p IN LISTS _props)
      get_source_file_property(_v_${_p} "${_abs}" ${_p})
      if(_v_${_p})
        string(APPEND _key "${_p}=${_v_${_p}}|")
      endif()
    endforeach()
    string(MD5 _id "${_key}")
    if(NOT _id IN_LIST _keys)
      list(APPEND _keys ${_id})
      set(_group_${_id})
      foreach(_p IN LISTS _props)
        set(_val_${_id}_${_p} "${_v_${_p}}")
      endforeach()
    endif()
    list(APPEND _group_${_id} "${_rel}")
  endforeach()

  set(_unity)
  set(_n 0)
  foreach(_id IN LISTS _keys)
    list(LENGTH _group_${_id} _count)
    if(_count LESS 2)
      list(TRANSFORM _group_${_id} PREPEND "${PROJECT_SOURCE_DIR}/")
      list(APPEND _kept ${_group_${_id}})
      continue()
    endif()
    # Batches of even size, none larger than QM_UNITY_BATCH.
    math(EXPR _batches "(${_count} + ${QM_UNITY_BATCH} - 1) / ${QM_UNITY_BATCH}")
    set(_i 0)
    foreach(_b RANGE 1 ${_batches})
      math(EXPR _end "${_count} * ${_b} / ${_batches}")
      set(_text "/* Generated by qm_unity_sources: one unity batch of ${target}. */\n")
      while(_i LESS _end)
        list(GET _group_${_id} ${_i} _rel)
        string(APPEND _text "#include \"${_rel}\"\n")
        math(EXPR _i "${_i} + 1")
      endwhile()
      set(_file "${CMAKE_CURRENT_BINARY_DIR}/${target}.unity/unity_${_n}.cpp")
      # Written only when it changes, so a new configure rebuilds nothing.
      file(CONFIGURE OUTPUT "${_file}" CONTENT "${_text}" @ONLY)
      foreach(_p IN LISTS _props)
        if(_val_${_id}_${_p})
          set_property(SOURCE "${_file}" PROPERTY ${_p} "${_val_${_id}_${_p}}")
        endif()
      endforeach()
      # GCC takes the included sources for headers and warns that their fixtures, kept in
      # anonymous namespaces, give the tests a base that only this translation unit sees.
      if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        set_property(SOURCE "${_file}" APPEND PROPERTY COMPILE_OPTIONS -Wno-subobject-linkage)
      endif()
      list(APPEND _unity "${_file}")
      math(EXPR _n "${_n} + 1")
    endforeach()
  endforeach()
  if(_unity)
    set_property(TARGET ${target} PROPERTY SOURCES ${_kept} ${_unity})
    # The batches find their sources through the source root.
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
  endif()
endfunction()

# qm_unity_tests(<target>...)
# Batches the targets' sources once their folder's CMakeLists has given them all.
function(qm_unity_tests)
  foreach(_t ${ARGN})
    cmake_language(EVAL CODE "cmake_language(DEFER CALL qm_unity_sources [[${_t}]])")
  endforeach()
endfunction()

# qm_as_test_code(<target>...)
# Test executables and test-support libraries made by hand take the test-code options and the
# shared precompiled header, as qm_add_tests' executables do.
function(qm_as_test_code)
  if(NOT TARGET qm_test_pch)
    return()
  endif()
  foreach(_t ${ARGN})
    target_compile_options(${_t} PRIVATE ${QM_TEST_CODE_OPTIONS})
    target_precompile_headers(${_t} REUSE_FROM qm_test_pch)
    # The paths of the tree and build folder, looked up at run time (testing/paths/TestPaths.h).
    if(TARGET QmTestPaths)
      target_link_libraries(${_t} PRIVATE QmTestPaths)
    endif()
    # The header brings GoogleTest's include folder and definitions with it.
    target_link_libraries(${_t} PRIVATE GTest::gtest)
  endforeach()
  qm_unity_tests(${ARGN})
endfunction()

# qm_add_library(<target> [EXCLUDE <regex>] [DEPS <targets>...])
# One static library per subsystem: every .cpp below the current folder except tests/ (and
# the paths EXCLUDE matches: a subfolder that is a library of its own).
function(qm_add_library target)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DEPS" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
  list(FILTER _srcs EXCLUDE REGEX "/tests/")
  if(ARG_EXCLUDE)
    list(FILTER _srcs EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  if(NOT _srcs)
    # Header-only for now.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE Threads::Threads ${ARG_DEPS})
    return()
  endif()
  add_library(${target} STATIC ${_srcs})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${QM_WARNINGS})
  target_link_libraries(${target} PUBLIC Threads::Threads ${ARG_DEPS})
  # The shared precompiled header of standard headers (cmake/LibraryPrecompiled.cmake), then
  # the unity batches (cmake/LibraryUnity.cmake), once every folder has given the library its
  # settings.
  cmake_language(EVAL CODE
                 "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL qm_library_pch [[${target}]])")
  cmake_language(EVAL CODE
                 "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL qm_library_unity [[${target}]])")
endfunction()

# qm_add_tests(<target> <library> [DEPS <targets>...])
# The GoogleTest executable of a subsystem: every .cpp in the tests/ folder.
function(qm_add_tests target library)
  if(NOT QM_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
  if(NOT _srcs)
    return()
  endif()
  add_executable(${target} ${_srcs})
  target_compile_options(${target} PRIVATE ${QM_WARNINGS})
  target_link_libraries(${target} PRIVATE ${library} ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  # GoogleTest and the standard headers come precompiled, from one header shared by every
  # test executable (see qm_test_pch in the root CMakeLists).
  qm_as_test_code(${target})
  add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
  set_tests_properties(${target} PROPERTIES TIMEOUT 900
                       ENVIRONMENT "QM_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
endfunction()

# qm_add_fuzz(<name> <source> <library>...)
# A fuzz target (LLVMFuzzerTestOneInput). Its source is compiled once; with tests on, a corpus
# runner that CTest runs over fuzz/corpus/<name>/ links it, and with QM_LIBFUZZER (clang) so
# does the libFuzzer binary fuzz_<name>, over libraries that the root CMakeLists instruments as
# a whole (-fsanitize=fuzzer compiles as fuzzer-no-link does; it differs only at link time).
function(qm_add_fuzz name source)
  set(_libs ${ARGN})
  if(NOT QM_BUILD_TESTS AND NOT QM_LIBFUZZER)
    return()
  endif()
  add_library(fuzz_${name}_code OBJECT ${source})
  target_compile_options(fuzz_${name}_code PRIVATE ${QM_WARNINGS})
  if(NOT QM_LIBFUZZER)
    target_compile_options(fuzz_${name}_code PRIVATE ${QM_TEST_CODE_OPTIONS})
  endif()
  target_link_libraries(fuzz_${name}_code PRIVATE ${_libs})
  if(QM_BUILD_TESTS)
    if(NOT TARGET qm_corpus_runner)
      add_library(qm_corpus_runner OBJECT ${PROJECT_SOURCE_DIR}/fuzz/CorpusRunner.cpp)
      target_compile_options(qm_corpus_runner PRIVATE ${QM_WARNINGS} ${QM_TEST_CODE_OPTIONS})
    endif()
    add_executable(fuzz_${name}_corpus)
    target_link_libraries(fuzz_${name}_corpus PRIVATE fuzz_${name}_code qm_corpus_runner ${_libs})
    add_test(NAME fuzz_${name}
             COMMAND fuzz_${name}_corpus ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
  endif()
  if(QM_LIBFUZZER)
    add_executable(fuzz_${name})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${name} PRIVATE fuzz_${name}_code ${_libs})
    set_property(GLOBAL APPEND PROPERTY QM_FUZZ_TARGETS ${name})
  endif()
endfunction()

# qm_add_bench(<name> <source> <library>...)
function(qm_add_bench name source)
  add_executable(bench_${name} ${source})
  target_compile_options(bench_${name} PRIVATE ${QM_WARNINGS})
  target_link_libraries(bench_${name} PRIVATE ${ARGN} benchmark::benchmark)
endfunction()

# qm_tsan_test(<test executable> [NAME <name> FILTER <GoogleTest filter>])
# Gives a test executable of qm_add_tests (called after it, in the same folder) the CTest label
# "tsan" that make tsan builds and runs under ThreadSanitizer. Without FILTER the executable's
# own entry takes the label. With FILTER, a ThreadSanitizer build (QM_SANITIZE_THREAD) adds an
# entry <executable>.<name> that runs only the matching tests, labelled; other builds add
# nothing, since the executable's own entry runs those tests already. Labels change nothing for
# a plain ctest run: make test runs what it ran before.
function(qm_tsan_test target)
  if(NOT TARGET ${target})
    return()
  endif()
  cmake_parse_arguments(ARG "" "NAME;FILTER" "" ${ARGN})
  if(ARG_FILTER AND NOT ARG_NAME)
    message(FATAL_ERROR "qm_tsan_test(${target}): FILTER needs a NAME")
  endif()
  if(NOT TARGET qm_tsan_tests)
    # The executables that carry the label: make tsan builds this target and nothing else.
    add_custom_target(qm_tsan_tests)
  endif()
  add_dependencies(qm_tsan_tests ${target})
  if(ARG_FILTER)
    if(NOT QM_SANITIZE_THREAD)
      return()
    endif()
    set(_test ${target}.${ARG_NAME})
    add_test(NAME ${_test} COMMAND ${target} --gtest_brief=1 "--gtest_filter=${ARG_FILTER}")
    get_test_property(${target} ENVIRONMENT _env)
    if(NOT _env)
      set(_env "")
    endif()
    set_tests_properties(${_test} PROPERTIES TIMEOUT 900 ENVIRONMENT "${_env}")
  else()
    set(_test ${target})
  endif()
  set_property(TEST ${_test} APPEND PROPERTY LABELS tsan)
  if(QM_SANITIZE_THREAD)
    set_property(TEST ${_test} APPEND PROPERTY ENVIRONMENT "${QM_TSAN_OPTIONS}")
  endif()
endfunction()
