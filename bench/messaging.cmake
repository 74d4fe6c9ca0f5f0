qm_add_bench(messaging ${CMAKE_CURRENT_SOURCE_DIR}/MessagingBench.cpp AxlKernel)
