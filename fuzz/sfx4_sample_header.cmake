qm_add_fuzz(sfx4_sample_header ${PROJECT_SOURCE_DIR}/fuzz/Sfx4SampleHeaderFuzz.cpp AudioSfx4)
