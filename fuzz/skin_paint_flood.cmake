qm_add_fuzz(skin_paint_flood ${PROJECT_SOURCE_DIR}/fuzz/SkinPaintFloodFuzz.cpp SkinPaint)
