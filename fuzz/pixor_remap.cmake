qm_add_fuzz(pixor_remap ${PROJECT_SOURCE_DIR}/fuzz/PixorRemapFuzz.cpp Pixor)
