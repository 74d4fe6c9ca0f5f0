qm_add_bench(text_engine ${CMAKE_CURRENT_SOURCE_DIR}/TextEngineBench.cpp TextEngine AxlKernel unibreak fribidi)
