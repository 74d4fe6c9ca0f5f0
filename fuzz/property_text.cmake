qm_add_fuzz(property_text ${PROJECT_SOURCE_DIR}/fuzz/PropertyTextFuzz.cpp AppKernel AppResources)
