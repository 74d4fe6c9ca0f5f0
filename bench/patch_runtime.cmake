qm_add_bench(patch_runtime ${CMAKE_CURRENT_SOURCE_DIR}/PatchRuntimeBench.cpp PatchEngine)
