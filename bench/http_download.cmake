# A 100 MiB download over loopback from the document test server (which lives with the tests).
if(TARGET AxlNetTestSupport AND TARGET Axlssl)
  qm_add_bench(http_download ${CMAKE_CURRENT_SOURCE_DIR}/HTTPDownloadBench.cpp Axlssl AxlNetTestSupport)
endif()
