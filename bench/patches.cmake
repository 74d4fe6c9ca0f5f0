qm_add_bench(patches ${CMAKE_CURRENT_SOURCE_DIR}/PatchEngineBench.cpp PatchEngine)
