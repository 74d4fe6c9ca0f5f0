qm_add_fuzz(model_data_load ${PROJECT_SOURCE_DIR}/fuzz/ModelDataLoadFuzz.cpp EditorModel)
