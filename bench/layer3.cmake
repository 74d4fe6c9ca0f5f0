# libmpg123 is the reference of the layer-3 benchmark only.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(QM_MPG123 QUIET IMPORTED_TARGET libmpg123)
endif()
if(QM_MPG123_FOUND)
  qm_add_bench(layer3 ${CMAKE_CURRENT_SOURCE_DIR}/Layer3Bench.cpp AudioMiddleware PkgConfig::QM_MPG123)
endif()
