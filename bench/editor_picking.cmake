qm_add_bench(editor_picking ${CMAKE_CURRENT_SOURCE_DIR}/EditorPickingBench.cpp EditorMode)
