qm_add_bench(anim_binding ${CMAKE_CURRENT_SOURCE_DIR}/AnimBindingBench.cpp CreatureAnimRuntime)
