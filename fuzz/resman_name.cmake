qm_add_fuzz(resman_name ${PROJECT_SOURCE_DIR}/fuzz/ResmanNameFuzz.cpp AudioLayerRecords)
