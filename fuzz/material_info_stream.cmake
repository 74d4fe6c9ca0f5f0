qm_add_fuzz(material_info_stream ${PROJECT_SOURCE_DIR}/fuzz/MaterialInfoStreamFuzz.cpp GraphicsTextures)
