qm_add_fuzz(sfx4_effect_data ${PROJECT_SOURCE_DIR}/fuzz/Sfx4EffectDataFuzz.cpp AudioSfx4)
