qm_add_fuzz(effect_records ${PROJECT_SOURCE_DIR}/fuzz/EffectRecordsFuzz.cpp PlexaCore)
