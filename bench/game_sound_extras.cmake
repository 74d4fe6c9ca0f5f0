qm_add_bench(game_sound_extras ${CMAKE_CURRENT_SOURCE_DIR}/GameSoundExtrasBench.cpp GameSound TextEngine expat)
