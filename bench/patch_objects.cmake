qm_add_bench(patch_objects ${CMAKE_CURRENT_SOURCE_DIR}/PatchObjectsBench.cpp PatchEngine)
