# 64 walking creatures a frame, live and from their baked animation; over the runtime's
# checked-in quadruped rig, and over the sample creature's rig records, with the shipped gaits.
qm_add_bench(creature_walk ${CMAKE_CURRENT_SOURCE_DIR}/CreatureWalkBench.cpp ProceduralAnimation)
target_compile_definitions(bench_creature_walk PRIVATE
  QM_RIG_FIXTURES="${PROJECT_SOURCE_DIR}/animation/runtime/tests/data/rigs"
  QM_GAIT_DIR="${PROJECT_SOURCE_DIR}/data/default/Animation/Gaits")
