qm_add_fuzz(resourcekey_hex ${PROJECT_SOURCE_DIR}/fuzz/ResourceKeyHexFuzz.cpp AxlKernel)
