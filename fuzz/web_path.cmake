qm_add_fuzz(web_path ${PROJECT_SOURCE_DIR}/fuzz/WebPathFuzz.cpp WebKit)
