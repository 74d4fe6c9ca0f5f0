qm_add_fuzz(script_pipeline ${PROJECT_SOURCE_DIR}/fuzz/ScriptPipelineFuzz.cpp GraphicsMaterials)
