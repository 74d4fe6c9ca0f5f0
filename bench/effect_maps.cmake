qm_add_bench(effect_maps ${CMAKE_CURRENT_SOURCE_DIR}/EffectMapsBench.cpp PlexaResources)
