qm_add_fuzz(keld_cert ${PROJECT_SOURCE_DIR}/fuzz/KeldCertFuzz.cpp KeldSDK)
