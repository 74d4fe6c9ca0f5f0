# FFTW is the reference of the reverb's transform benchmark only.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(QM_FFTW3F QUIET IMPORTED_TARGET fftw3f)
endif()
if(QM_FFTW3F_FOUND)
  qm_add_bench(reverb ${CMAKE_CURRENT_SOURCE_DIR}/ReverbBench.cpp AudioMiddleware PkgConfig::QM_FFTW3F)
endif()
