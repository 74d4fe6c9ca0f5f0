qm_add_fuzz(ui_name_lists ${PROJECT_SOURCE_DIR}/fuzz/UINameListsFuzz.cpp UIEditorWidgets)
