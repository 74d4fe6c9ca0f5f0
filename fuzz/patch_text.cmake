qm_add_fuzz(patch_text ${PROJECT_SOURCE_DIR}/fuzz/PatchTextFuzz.cpp PatchEngine)
