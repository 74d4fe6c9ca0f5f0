qm_add_bench(hash ${CMAKE_CURRENT_SOURCE_DIR}/HashBench.cpp AxlKernel)
