qm_add_fuzz(editor_dropped_file ${PROJECT_SOURCE_DIR}/fuzz/EditorDroppedFileFuzz.cpp EditorMode)
