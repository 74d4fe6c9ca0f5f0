qm_add_fuzz(keld_ssdp_answer ${PROJECT_SOURCE_DIR}/fuzz/KeldSsdpAnswerFuzz.cpp KeldSDK)
