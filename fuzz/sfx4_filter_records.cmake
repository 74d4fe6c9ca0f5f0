qm_add_fuzz(sfx4_filter_records ${PROJECT_SOURCE_DIR}/fuzz/Sfx4FilterRecordsFuzz.cpp AudioSfx4)
