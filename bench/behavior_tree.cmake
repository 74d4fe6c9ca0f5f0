qm_add_bench(behavior_tree ${CMAKE_CURRENT_SOURCE_DIR}/BehaviorTreeBench.cpp AIBehavior)
