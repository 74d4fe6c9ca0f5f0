qm_add_fuzz(sample_map_text ${PROJECT_SOURCE_DIR}/fuzz/SampleMapTextFuzz.cpp AudioLayer)
