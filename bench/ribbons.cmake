qm_add_bench(ribbons ${CMAKE_CURRENT_SOURCE_DIR}/RibbonsBench.cpp PlexaComponents)
