qm_add_fuzz(arena_results ${PROJECT_SOURCE_DIR}/fuzz/ArenaResultsFuzz.cpp AppShell)
