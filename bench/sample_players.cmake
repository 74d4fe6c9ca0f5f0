qm_add_bench(sample_players ${CMAKE_CURRENT_SOURCE_DIR}/SamplePlayersBench.cpp AudioMiddleware)
