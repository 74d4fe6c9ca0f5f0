# The ThreadSanitizer configuration (make tsan, build/tsan): every library and test is compiled
# with -fsanitize=thread, and CTest's label "tsan" marks the tests that exercise threads
# (qm_tsan_test in Quillmoor.cmake). ThreadSanitizer cannot share a program with AddressSanitizer
# or the fuzzer's instrumentation, so the option excludes QM_SANITIZE and QM_LIBFUZZER.
option(QM_SANITIZE_THREAD "Build with ThreadSanitizer (excludes QM_SANITIZE and QM_LIBFUZZER)" OFF)

if(QM_SANITIZE_THREAD)
  if(QM_SANITIZE OR QM_LIBFUZZER)
    message(FATAL_ERROR "QM_SANITIZE_THREAD excludes QM_SANITIZE and QM_LIBFUZZER: configure a build folder of its own (make tsan uses build/tsan)")
  endif()
  # ThreadSanitizer follows the system heap's allocations (their ownership moves between threads
  # with the memory); the program-wide operator new/delete go there, as in the checked build.
  set(QM_SYSTEM_HEAP ON CACHE BOOL "" FORCE)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  # How every labelled test runs: a report fails the test (exit code 66 at its end), with the
  # second stack of a lock-order report and the project's narrow suppressions of system code.
  set(QM_TSAN_OPTIONS
      "TSAN_OPTIONS=exitcode=66 second_deadlock_stack=1 suppressions=${PROJECT_SOURCE_DIR}/cmake/tsan.supp")
endif()
