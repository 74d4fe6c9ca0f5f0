qm_add_bench(kernel ${CMAKE_CURRENT_SOURCE_DIR}/KernelBench.cpp AppKernel)
