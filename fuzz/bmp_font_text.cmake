qm_add_fuzz(bmp_font_text ${PROJECT_SOURCE_DIR}/fuzz/BmpFontTextFuzz.cpp TextEngine)
