qm_add_fuzz(stored_transform ${PROJECT_SOURCE_DIR}/fuzz/StoredTransformFuzz.cpp GraphicsMaths)
