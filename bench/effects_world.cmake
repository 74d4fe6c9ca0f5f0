qm_add_bench(effects_world ${CMAKE_CURRENT_SOURCE_DIR}/EffectsWorldBench.cpp PlexaWorld)
