qm_add_fuzz(truetype_programs ${PROJECT_SOURCE_DIR}/fuzz/TrueTypeProgramsFuzz.cpp TextFontEngine)
