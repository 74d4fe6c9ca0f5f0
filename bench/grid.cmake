qm_add_bench(grid ${CMAKE_CURRENT_SOURCE_DIR}/GridBench.cpp AxlWinControls AxlWinFrameworkTestSupport)
