qm_add_fuzz(material_records ${PROJECT_SOURCE_DIR}/fuzz/MaterialRecordsFuzz.cpp GraphicsMaterials)
