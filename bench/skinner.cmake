qm_add_bench(skinner ${CMAKE_CURRENT_SOURCE_DIR}/SkinnerBench.cpp Skinner)
