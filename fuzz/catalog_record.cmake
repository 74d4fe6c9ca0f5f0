qm_add_fuzz(catalog_record ${PROJECT_SOURCE_DIR}/fuzz/CatalogRecordFuzz.cpp SharingAssets)
