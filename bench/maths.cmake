qm_add_bench(maths ${CMAKE_CURRENT_SOURCE_DIR}/MathsBench.cpp GraphicsMaths)
