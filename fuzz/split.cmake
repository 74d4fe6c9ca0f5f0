qm_add_fuzz(split ${PROJECT_SOURCE_DIR}/fuzz/SplitFuzz.cpp AxlKernel)
