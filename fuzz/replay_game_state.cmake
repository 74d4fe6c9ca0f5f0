qm_add_fuzz(replay_game_state ${PROJECT_SOURCE_DIR}/fuzz/ReplayGameStateFuzz.cpp GameClient AppShell)
