qm_add_fuzz(textdecode ${PROJECT_SOURCE_DIR}/fuzz/TextDecodeFuzz.cpp AxlKernel)
