qm_add_bench(sample_cache ${CMAKE_CURRENT_SOURCE_DIR}/SampleCacheBench.cpp AudioLayer)
