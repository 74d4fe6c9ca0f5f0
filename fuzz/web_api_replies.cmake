qm_add_fuzz(web_api_replies ${PROJECT_SOURCE_DIR}/fuzz/WebApiRepliesFuzz.cpp WebApi)
