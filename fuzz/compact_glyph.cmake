qm_add_fuzz(compact_glyph ${PROJECT_SOURCE_DIR}/fuzz/CompactGlyphFuzz.cpp TextFontEngine)
