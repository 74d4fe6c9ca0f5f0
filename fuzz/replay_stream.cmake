qm_add_fuzz(replay_stream ${PROJECT_SOURCE_DIR}/fuzz/ReplayStreamFuzz.cpp AINavigation AIReplay)
