qm_add_fuzz(seek_table ${PROJECT_SOURCE_DIR}/fuzz/SeekTableFuzz.cpp AudioMiddleware)
