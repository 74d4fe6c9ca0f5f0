qm_add_fuzz(user_dirs ${PROJECT_SOURCE_DIR}/fuzz/UserDirsFuzz.cpp AxlKernel)
