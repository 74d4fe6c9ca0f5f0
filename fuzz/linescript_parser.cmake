qm_add_fuzz(linescript_parser ${PROJECT_SOURCE_DIR}/fuzz/LineScriptParserFuzz.cpp AppScript)
