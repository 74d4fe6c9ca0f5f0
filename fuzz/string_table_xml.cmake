qm_add_fuzz(string_table_xml ${PROJECT_SOURCE_DIR}/fuzz/StringTableXmlFuzz.cpp AxlWinFrameworkTestSupport)
