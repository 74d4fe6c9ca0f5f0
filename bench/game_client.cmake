qm_add_bench(game_client ${CMAKE_CURRENT_SOURCE_DIR}/GameClientBench.cpp GameClient AppShell)
