qm_add_fuzz(binary_model ${PROJECT_SOURCE_DIR}/fuzz/BinaryModelFuzz.cpp EditorModelFiles)
