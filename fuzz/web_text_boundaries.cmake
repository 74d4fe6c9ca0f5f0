qm_add_fuzz(web_text_boundaries ${PROJECT_SOURCE_DIR}/fuzz/WebTextBoundariesFuzz.cpp WebKit)
