qm_add_bench(patch_apply ${CMAKE_CURRENT_SOURCE_DIR}/PatchApplyBench.cpp AppShell)
