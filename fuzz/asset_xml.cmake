qm_add_fuzz(asset_xml ${PROJECT_SOURCE_DIR}/fuzz/AssetXmlFuzz.cpp SimAssets SimComponents)
