qm_add_fuzz(asset_metadata ${PROJECT_SOURCE_DIR}/fuzz/AssetMetadataFuzz.cpp SharingMetadata)
