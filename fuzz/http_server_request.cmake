qm_add_fuzz(http_server_request ${PROJECT_SOURCE_DIR}/fuzz/HTTPServerRequestFuzz.cpp AxlHTTPServer)
