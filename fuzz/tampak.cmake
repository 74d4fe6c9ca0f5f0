qm_add_fuzz(tampak ${PROJECT_SOURCE_DIR}/fuzz/TampakFuzz.cpp AxlKernel)
