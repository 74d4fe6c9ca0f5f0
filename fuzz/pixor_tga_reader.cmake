qm_add_fuzz(pixor_tga_reader ${PROJECT_SOURCE_DIR}/fuzz/PixorTGAReaderFuzz.cpp Pixor)
