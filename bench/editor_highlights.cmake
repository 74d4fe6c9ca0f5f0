qm_add_bench(editor_highlights ${CMAKE_CURRENT_SOURCE_DIR}/EditorHighlightsBench.cpp EditorGame)
