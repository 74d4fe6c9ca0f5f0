qm_add_fuzz(layer3_decode ${PROJECT_SOURCE_DIR}/fuzz/Layer3DecodeFuzz.cpp AudioMiddleware)
