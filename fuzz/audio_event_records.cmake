qm_add_fuzz(audio_event_records ${PROJECT_SOURCE_DIR}/fuzz/AudioEventRecordsFuzz.cpp AudioLayerRecords)
