qm_add_bench(ui_layouts ${CMAKE_CURRENT_SOURCE_DIR}/UILayoutsBench.cpp UIWindows)
