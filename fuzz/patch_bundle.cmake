qm_add_fuzz(patch_bundle ${PROJECT_SOURCE_DIR}/fuzz/PatchBundleFuzz.cpp PatchEngine)
