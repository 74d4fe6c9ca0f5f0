qm_add_bench(window_children ${CMAKE_CURRENT_SOURCE_DIR}/WindowChildrenBench.cpp AxlWinFramework)
