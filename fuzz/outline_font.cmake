qm_add_fuzz(outline_font ${PROJECT_SOURCE_DIR}/fuzz/OutlineFontFuzz.cpp TextEngine)
