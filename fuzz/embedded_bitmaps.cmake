qm_add_fuzz(embedded_bitmaps ${PROJECT_SOURCE_DIR}/fuzz/EmbeddedBitmapsFuzz.cpp TextFontEngine)
