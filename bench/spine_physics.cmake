qm_add_bench(spine_physics ${CMAKE_CURRENT_SOURCE_DIR}/SpinePhysicsBench.cpp EditorSpine)
