qm_add_fuzz(reverb_ir_file ${PROJECT_SOURCE_DIR}/fuzz/ReverbIrFileFuzz.cpp AudioMiddleware)
