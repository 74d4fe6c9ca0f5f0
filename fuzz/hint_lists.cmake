qm_add_fuzz(hint_lists ${PROJECT_SOURCE_DIR}/fuzz/HintListsFuzz.cpp EditorUI)
