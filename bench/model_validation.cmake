qm_add_bench(model_validation ${CMAKE_CURRENT_SOURCE_DIR}/ModelValidationBench.cpp EditorModel)
