qm_add_fuzz(record_delta ${PROJECT_SOURCE_DIR}/fuzz/RecordDeltaFuzz.cpp SimReplication)
