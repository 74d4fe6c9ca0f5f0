qm_add_fuzz(string_table ${PROJECT_SOURCE_DIR}/fuzz/StringTableFuzz.cpp AppKernel)
