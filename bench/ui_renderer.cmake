qm_add_bench(ui_renderer ${CMAKE_CURRENT_SOURCE_DIR}/UIRendererBench.cpp UIWindows compat_d3d9)
