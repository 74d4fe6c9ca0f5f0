qm_add_fuzz(web_api_xml ${PROJECT_SOURCE_DIR}/fuzz/WebApiXmlFuzz.cpp WebApi)
