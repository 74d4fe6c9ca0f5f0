qm_add_bench(sphere_tree ${CMAKE_CURRENT_SOURCE_DIR}/SphereTreeBench.cpp GameplayRules)
