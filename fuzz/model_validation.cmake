qm_add_fuzz(model_validation ${PROJECT_SOURCE_DIR}/fuzz/ModelValidationFuzz.cpp EditorModel)
