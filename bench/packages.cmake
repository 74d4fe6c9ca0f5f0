qm_add_bench(packages ${CMAKE_CURRENT_SOURCE_DIR}/PackageBench.cpp AppResources)
