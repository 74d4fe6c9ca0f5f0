qm_add_fuzz(keld_xml ${PROJECT_SOURCE_DIR}/fuzz/KeldXmlFuzz.cpp KeldSDK)
