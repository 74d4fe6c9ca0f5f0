qm_add_fuzz(pixor_jpeg_reader ${PROJECT_SOURCE_DIR}/fuzz/PixorJPEGReaderFuzz.cpp Pixor)
