qm_add_fuzz(http_server_config ${PROJECT_SOURCE_DIR}/fuzz/HTTPServerConfigFuzz.cpp AxlHTTPServer)
