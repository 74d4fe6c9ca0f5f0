qm_add_fuzz(asset_image ${PROJECT_SOURCE_DIR}/fuzz/AssetImageFuzz.cpp SimAssets SimComponents)
