qm_add_fuzz(patch_chain ${PROJECT_SOURCE_DIR}/fuzz/PatchChainFuzz.cpp AppShell)
