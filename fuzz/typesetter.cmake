qm_add_fuzz(typesetter ${PROJECT_SOURCE_DIR}/fuzz/TypesetterFuzz.cpp TextEngine)
