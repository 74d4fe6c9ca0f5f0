qm_add_bench(sfx4_mixer ${CMAKE_CURRENT_SOURCE_DIR}/Sfx4MixerBench.cpp AudioSfx4)
