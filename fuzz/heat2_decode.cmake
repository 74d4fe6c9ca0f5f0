qm_add_fuzz(heat2_decode ${PROJECT_SOURCE_DIR}/fuzz/Heat2DecodeFuzz.cpp VardaSDK)
