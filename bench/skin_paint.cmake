qm_add_bench(skin_paint ${CMAKE_CURRENT_SOURCE_DIR}/SkinPaintBench.cpp SkinPaint)
