qm_add_fuzz(field_value_text ${PROJECT_SOURCE_DIR}/fuzz/FieldValueTextFuzz.cpp SimAssets)
