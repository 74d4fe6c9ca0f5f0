qm_add_fuzz(patch_info ${PROJECT_SOURCE_DIR}/fuzz/PatchInfoFuzz.cpp AppShell)
