qm_add_bench(descriptors ${CMAKE_CURRENT_SOURCE_DIR}/DescriptorBench.cpp DataDescriptors)
