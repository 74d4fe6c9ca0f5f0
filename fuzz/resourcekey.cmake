qm_add_fuzz(resourcekey ${PROJECT_SOURCE_DIR}/fuzz/ResourceKeyFuzz.cpp AppKernel)
