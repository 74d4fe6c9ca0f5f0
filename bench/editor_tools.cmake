qm_add_bench(editor_tools ${CMAKE_CURRENT_SOURCE_DIR}/EditorToolsBench.cpp EditorTools)
