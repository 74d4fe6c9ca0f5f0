qm_add_fuzz(skin_paint_particle ${PROJECT_SOURCE_DIR}/fuzz/SkinPaintParticleFuzz.cpp SkinPaint)
