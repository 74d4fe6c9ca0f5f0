qm_add_fuzz(effect_collection ${PROJECT_SOURCE_DIR}/fuzz/EffectCollectionFuzz.cpp PlexaComponents GameSound GameObjectEffects)
