qm_add_bench(rig_selection ${CMAKE_CURRENT_SOURCE_DIR}/RigSelectionBench.cpp CreatureAnimRuntime)
