qm_add_fuzz(keld_msgconn ${PROJECT_SOURCE_DIR}/fuzz/KeldMsgConnFuzz.cpp KeldSDK)
