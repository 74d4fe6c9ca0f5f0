qm_add_fuzz(web_header_map ${PROJECT_SOURCE_DIR}/fuzz/WebHeaderMapFuzz.cpp compat_webengine)
