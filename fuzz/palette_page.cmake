qm_add_fuzz(palette_page ${PROJECT_SOURCE_DIR}/fuzz/PalettePageFuzz.cpp EditorUI)
