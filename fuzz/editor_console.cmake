qm_add_fuzz(editor_console ${PROJECT_SOURCE_DIR}/fuzz/EditorConsoleFuzz.cpp EditorMode EditorGame)
