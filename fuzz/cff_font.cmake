qm_add_fuzz(cff_font ${PROJECT_SOURCE_DIR}/fuzz/CffFontFuzz.cpp TextFontEngine)
