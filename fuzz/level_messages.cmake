qm_add_fuzz(level_messages ${PROJECT_SOURCE_DIR}/fuzz/LevelMessagesFuzz.cpp AppShell)
