qm_add_fuzz(pixor_png_reader ${PROJECT_SOURCE_DIR}/fuzz/PixorPNGReaderFuzz.cpp Pixor)
