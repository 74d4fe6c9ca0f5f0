qm_add_bench(sound_update ${CMAKE_CURRENT_SOURCE_DIR}/SoundUpdateBench.cpp AudioLayer)
