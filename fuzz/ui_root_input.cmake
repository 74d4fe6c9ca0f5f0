qm_add_fuzz(ui_root_input ${PROJECT_SOURCE_DIR}/fuzz/UIRootInputFuzz.cpp UIWindowsTestSupport)
