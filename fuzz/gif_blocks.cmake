qm_add_fuzz(gif_blocks ${PROJECT_SOURCE_DIR}/fuzz/GIFBlocksFuzz.cpp Pixor)
