qm_add_bench(renderer ${CMAKE_CURRENT_SOURCE_DIR}/RendererBench.cpp GraphicsRenderer)
