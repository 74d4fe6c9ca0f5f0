qm_add_fuzz(raw_sound_record ${PROJECT_SOURCE_DIR}/fuzz/RawSoundRecordFuzz.cpp Bake)
