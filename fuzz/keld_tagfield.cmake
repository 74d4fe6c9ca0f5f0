qm_add_fuzz(keld_tagfield ${PROJECT_SOURCE_DIR}/fuzz/KeldTagFieldFuzz.cpp KeldSDK)
