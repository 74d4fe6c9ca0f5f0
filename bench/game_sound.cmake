qm_add_bench(game_sound ${CMAKE_CURRENT_SOURCE_DIR}/GameSoundBench.cpp GameSound)
