qm_add_bench(sound_list ${CMAKE_CURRENT_SOURCE_DIR}/SoundListBench.cpp AudioLayer)
