qm_add_bench(ui_allocator ${CMAKE_CURRENT_SOURCE_DIR}/UIAllocatorBench.cpp UIWindows)
