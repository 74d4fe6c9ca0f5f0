qm_add_bench(block_data ${CMAKE_CURRENT_SOURCE_DIR}/BlockDataBench.cpp BakeBlockData)
