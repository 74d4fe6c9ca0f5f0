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
    # The header brings GoogleTest's include folder and definitions with it.
    target_link_libraries(${_t} PRIVATE GTest::gtest)
  endforeach()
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
