qm_add_fuzz(sample_codecs ${PROJECT_SOURCE_DIR}/fuzz/SampleCodecsFuzz.cpp AudioMiddleware)
