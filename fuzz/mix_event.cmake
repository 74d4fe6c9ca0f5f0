qm_add_fuzz(mix_event ${PROJECT_SOURCE_DIR}/fuzz/MixEventFuzz.cpp GameSound)
