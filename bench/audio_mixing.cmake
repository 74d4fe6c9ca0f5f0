# libsndfile is the reference of the AiffWriter benchmark only.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(QM_SNDFILE QUIET IMPORTED_TARGET sndfile)
endif()
if(QM_SNDFILE_FOUND)
  qm_add_bench(audio_mixing ${CMAKE_CURRENT_SOURCE_DIR}/AudioMixingBench.cpp AudioMiddleware PkgConfig::QM_SNDFILE)
endif()
