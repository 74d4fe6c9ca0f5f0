qm_add_fuzz(block_data ${PROJECT_SOURCE_DIR}/fuzz/BlockDataFuzz.cpp BakeBlockData AppKernel)
