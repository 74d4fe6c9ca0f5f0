qm_add_bench(creature_model ${CMAKE_CURRENT_SOURCE_DIR}/CreatureModelBench.cpp BakeModel)
