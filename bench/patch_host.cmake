qm_add_bench(patch_host ${CMAKE_CURRENT_SOURCE_DIR}/PatchHostBench.cpp GameSound)
