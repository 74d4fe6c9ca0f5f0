qm_add_fuzz(patch_archive ${PROJECT_SOURCE_DIR}/fuzz/PatchArchiveFuzz.cpp AppResources)
