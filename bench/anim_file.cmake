qm_add_bench(anim_file ${CMAKE_CURRENT_SOURCE_DIR}/AnimFileBench.cpp CreatureAnimRuntime)
