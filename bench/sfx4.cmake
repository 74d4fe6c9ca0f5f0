# libsamplerate is the resampler benchmark's reference only.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(QM_SAMPLERATE QUIET IMPORTED_TARGET samplerate)
endif()
if(QM_SAMPLERATE_FOUND)
  qm_add_bench(sfx4 ${CMAKE_CURRENT_SOURCE_DIR}/Sfx4Bench.cpp AudioSfx4 PkgConfig::QM_SAMPLERATE)
endif()
