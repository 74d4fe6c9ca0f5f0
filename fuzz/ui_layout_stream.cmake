qm_add_fuzz(ui_layout_stream ${PROJECT_SOURCE_DIR}/fuzz/UILayoutStreamFuzz.cpp UIWindows)
