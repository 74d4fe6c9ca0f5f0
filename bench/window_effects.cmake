qm_add_bench(window_effects ${CMAKE_CURRENT_SOURCE_DIR}/WindowEffectsBench.cpp AxlWinFramework)
