qm_add_bench(editor_moves ${CMAKE_CURRENT_SOURCE_DIR}/EditorMovesBench.cpp EditorModel)
