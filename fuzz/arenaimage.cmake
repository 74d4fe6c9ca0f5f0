qm_add_fuzz(arenaimage ${PROJECT_SOURCE_DIR}/fuzz/ArenaImageFuzz.cpp TzWare)
