qm_add_bench(record_storage ${CMAKE_CURRENT_SOURCE_DIR}/RecordStorageBench.cpp SimAssets)
