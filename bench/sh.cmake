qm_add_bench(sh ${CMAKE_CURRENT_SOURCE_DIR}/SHBench.cpp GraphicsLighting)
