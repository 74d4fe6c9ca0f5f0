# elfutils' libdw is the reference of the crash symbol look-up benchmark only.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(QM_LIBDW QUIET IMPORTED_TARGET libdw)
endif()
if(QM_LIBDW_FOUND)
  qm_add_bench(crash_symbols ${CMAKE_CURRENT_SOURCE_DIR}/CrashSymbolsBench.cpp WebCrash PkgConfig::QM_LIBDW)
  # It looks itself up: its own debug information is the input.
  target_compile_options(bench_crash_symbols PRIVATE -g)
endif()
