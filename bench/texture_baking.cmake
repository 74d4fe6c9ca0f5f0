find_library(QM_SQUISH_BENCH_LIBRARY squish)
if(QM_SQUISH_BENCH_LIBRARY)
  qm_add_bench(texture_baking ${CMAKE_CURRENT_SOURCE_DIR}/TextureBakingBench.cpp GraphicsTextures
               ${QM_SQUISH_BENCH_LIBRARY})
else()
  message(STATUS "libsquish not found: bench_texture_baking skipped")
endif()
