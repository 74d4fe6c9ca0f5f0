qm_add_bench(jobs ${CMAKE_CURRENT_SOURCE_DIR}/JobBench.cpp AppKernel)
