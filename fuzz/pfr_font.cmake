qm_add_fuzz(pfr_font ${PROJECT_SOURCE_DIR}/fuzz/PfrFontFuzz.cpp TextFontEngine)
