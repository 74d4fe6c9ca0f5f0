qm_add_bench(level_components ${CMAKE_CURRENT_SOURCE_DIR}/LevelComponentsBench.cpp SimComponents)
