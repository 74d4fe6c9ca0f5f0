qm_add_fuzz(xml_token_reader ${PROJECT_SOURCE_DIR}/fuzz/XmlTokenReaderFuzz.cpp AxlKernel)
