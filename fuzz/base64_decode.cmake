qm_add_fuzz(base64_decode ${PROJECT_SOURCE_DIR}/fuzz/Base64DecodeFuzz.cpp AxlInternet)
