qm_add_bench(bake_stages ${CMAKE_CURRENT_SOURCE_DIR}/BakeStagesBench.cpp BakeStages)
