qm_add_bench(resources ${CMAKE_CURRENT_SOURCE_DIR}/ResourceBench.cpp AppResources)
