qm_add_fuzz(skin_paint_clear ${PROJECT_SOURCE_DIR}/fuzz/SkinPaintClearFuzz.cpp SkinPaint)
