qm_add_fuzz(pixor_gif_reader ${PROJECT_SOURCE_DIR}/fuzz/PixorGIFReaderFuzz.cpp Pixor)
