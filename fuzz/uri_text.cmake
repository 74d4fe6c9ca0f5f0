qm_add_fuzz(uri_text ${PROJECT_SOURCE_DIR}/fuzz/URITextFuzz.cpp AxlInternet)
