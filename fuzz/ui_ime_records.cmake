qm_add_fuzz(ui_ime_records ${PROJECT_SOURCE_DIR}/fuzz/UIImeRecordsFuzz.cpp UIWindows)
