qm_add_bench(editor_chain ${CMAKE_CURRENT_SOURCE_DIR}/EditorChainBench.cpp EditorModel)
