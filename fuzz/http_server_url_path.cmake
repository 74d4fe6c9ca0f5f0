qm_add_fuzz(http_server_url_path ${PROJECT_SOURCE_DIR}/fuzz/HTTPServerURLPathFuzz.cpp AxlHTTPServer)
