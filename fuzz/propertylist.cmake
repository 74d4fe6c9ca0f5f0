qm_add_fuzz(propertylist ${PROJECT_SOURCE_DIR}/fuzz/PropertyListFuzz.cpp AppKernel)
