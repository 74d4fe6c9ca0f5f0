qm_add_bench(creature_bake ${CMAKE_CURRENT_SOURCE_DIR}/CreatureBakeBench.cpp CreatureBake EditorModel)
