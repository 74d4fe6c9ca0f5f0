# FFmpeg's libavcodec is the reference of the VP6 decoder benchmark only; the stream comes
# from the decoder's test encoder.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(QM_LIBAVCODEC QUIET IMPORTED_TARGET libavcodec libavutil)
endif()
if(QM_LIBAVCODEC_FOUND)
  qm_add_bench(vp6_decoder ${CMAKE_CURRENT_SOURCE_DIR}/VP6DecoderBench.cpp SharingVP6 PkgConfig::QM_LIBAVCODEC)
  file(GLOB _vp6_support CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/sharing/vp6/tests/support/*.cpp")
  target_sources(bench_vp6_decoder PRIVATE ${_vp6_support})
endif()
