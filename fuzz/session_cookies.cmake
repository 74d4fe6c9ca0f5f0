qm_add_fuzz(session_cookies ${PROJECT_SOURCE_DIR}/fuzz/SessionCookiesFuzz.cpp SharingClient)
