qm_add_bench(allocator ${CMAKE_CURRENT_SOURCE_DIR}/AllocatorBench.cpp AxlKernel)
