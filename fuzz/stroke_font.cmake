qm_add_fuzz(stroke_font ${PROJECT_SOURCE_DIR}/fuzz/StrokeFontFuzz.cpp TextFontEngine)
