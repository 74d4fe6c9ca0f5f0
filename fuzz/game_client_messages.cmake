qm_add_fuzz(game_client_messages ${PROJECT_SOURCE_DIR}/fuzz/GameClientMessagesFuzz.cpp GameClient AppShell)
