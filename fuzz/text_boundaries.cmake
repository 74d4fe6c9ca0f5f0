qm_add_fuzz(text_boundaries ${PROJECT_SOURCE_DIR}/fuzz/TextBoundariesFuzz.cpp TextEngine)
