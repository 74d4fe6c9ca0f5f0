qm_add_fuzz(descriptor_text ${PROJECT_SOURCE_DIR}/fuzz/DescriptorTextFuzz.cpp DataDescriptors)
