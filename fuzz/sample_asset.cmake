qm_add_fuzz(sample_asset ${PROJECT_SOURCE_DIR}/fuzz/SampleAssetFuzz.cpp AudioMiddleware)
