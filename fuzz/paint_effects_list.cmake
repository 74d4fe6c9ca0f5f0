qm_add_fuzz(paint_effects_list ${PROJECT_SOURCE_DIR}/fuzz/PaintEffectsListFuzz.cpp GameRendererEffects)
