qm_add_fuzz(keld_http_date ${PROJECT_SOURCE_DIR}/fuzz/KeldHttpDateFuzz.cpp KeldSDK)
