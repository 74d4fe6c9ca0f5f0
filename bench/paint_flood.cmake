qm_add_bench(paint_flood ${CMAKE_CURRENT_SOURCE_DIR}/PaintFloodBench.cpp SkinPaint)
