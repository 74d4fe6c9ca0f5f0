qm_add_fuzz(asset_property ${PROJECT_SOURCE_DIR}/fuzz/AssetPropertyFuzz.cpp DataDescriptors)
