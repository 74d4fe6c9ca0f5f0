qm_add_fuzz(http_response ${PROJECT_SOURCE_DIR}/fuzz/HTTPResponseFuzz.cpp AxlInternet)
