qm_add_bench(text ${CMAKE_CURRENT_SOURCE_DIR}/TextBench.cpp AxlKernel)
