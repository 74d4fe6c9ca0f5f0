qm_add_fuzz(path_text ${PROJECT_SOURCE_DIR}/fuzz/PathTextFuzz.cpp AxlKernel)
