qm_add_fuzz(patch_filename ${PROJECT_SOURCE_DIR}/fuzz/PatchFileNameFuzz.cpp PatchEngine)
