qm_add_fuzz(patch_load ${PROJECT_SOURCE_DIR}/fuzz/PatchLoadFuzz.cpp PatchEngine)
