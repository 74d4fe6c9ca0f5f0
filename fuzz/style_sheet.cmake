qm_add_fuzz(style_sheet ${PROJECT_SOURCE_DIR}/fuzz/StyleSheetFuzz.cpp TextEngine)
