qm_add_fuzz(replay_moments ${PROJECT_SOURCE_DIR}/fuzz/ReplayMomentsFuzz.cpp AppShell)
