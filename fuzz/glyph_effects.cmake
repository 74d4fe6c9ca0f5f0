qm_add_fuzz(glyph_effects ${PROJECT_SOURCE_DIR}/fuzz/GlyphEffectsFuzz.cpp TextEngine)
