qm_add_fuzz(ui_layout_resource ${PROJECT_SOURCE_DIR}/fuzz/UILayoutResourceFuzz.cpp UIWindowsTestSupport)
