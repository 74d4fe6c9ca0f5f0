qm_add_fuzz(resource_text ${PROJECT_SOURCE_DIR}/fuzz/ResourceTextFuzz.cpp AxlKernel)
