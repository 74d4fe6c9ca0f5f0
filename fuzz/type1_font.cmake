qm_add_fuzz(type1_font ${PROJECT_SOURCE_DIR}/fuzz/Type1FontFuzz.cpp TextFontEngine)
