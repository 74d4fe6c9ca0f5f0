qm_add_fuzz(ui_layout_xml ${PROJECT_SOURCE_DIR}/fuzz/UILayoutXmlFuzz.cpp UIWindows)
