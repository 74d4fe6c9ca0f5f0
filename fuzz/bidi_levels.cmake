qm_add_fuzz(bidi_levels ${PROJECT_SOURCE_DIR}/fuzz/BidiLevelsFuzz.cpp TextEngine)
