qm_add_bench(string_table ${CMAKE_CURRENT_SOURCE_DIR}/StringTableBench.cpp AxlWinFramework expat)
