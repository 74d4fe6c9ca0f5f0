qm_add_fuzz(web_page_calls ${PROJECT_SOURCE_DIR}/fuzz/WebPageCallsFuzz.cpp WebUI)
