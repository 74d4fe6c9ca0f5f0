qm_add_fuzz(replay_player_data ${PROJECT_SOURCE_DIR}/fuzz/ReplayPlayerDataFuzz.cpp AIReplay)
