qm_add_fuzz(inputbinding ${PROJECT_SOURCE_DIR}/fuzz/InputBindingFuzz.cpp AxlKernel)
