qm_add_fuzz(font_engine ${PROJECT_SOURCE_DIR}/fuzz/FontEngineFuzz.cpp TextFontEngine)
