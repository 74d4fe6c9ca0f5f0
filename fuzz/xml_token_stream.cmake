qm_add_fuzz(xml_token_stream ${PROJECT_SOURCE_DIR}/fuzz/XmlTokenStreamFuzz.cpp AppScript)
