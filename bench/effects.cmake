qm_add_bench(effects ${CMAKE_CURRENT_SOURCE_DIR}/EffectsBench.cpp PlexaComponents)
