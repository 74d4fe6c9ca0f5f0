qm_add_bench(creature_body ${CMAKE_CURRENT_SOURCE_DIR}/CreatureBodyBench.cpp CreatureAnimRuntime)
