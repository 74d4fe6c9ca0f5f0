qm_add_fuzz(font_table ${PROJECT_SOURCE_DIR}/fuzz/FontTableFuzz.cpp GraphicsText)
