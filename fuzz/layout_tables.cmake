qm_add_fuzz(layout_tables ${PROJECT_SOURCE_DIR}/fuzz/LayoutTablesFuzz.cpp TextFontEngine)
