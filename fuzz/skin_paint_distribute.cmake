qm_add_fuzz(skin_paint_distribute ${PROJECT_SOURCE_DIR}/fuzz/SkinPaintDistributeFuzz.cpp SkinPaint)
