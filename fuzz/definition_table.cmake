qm_add_fuzz(definition_table ${PROJECT_SOURCE_DIR}/fuzz/DefinitionTableFuzz.cpp SimGlobalData)
