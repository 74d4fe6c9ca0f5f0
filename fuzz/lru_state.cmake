qm_add_fuzz(lru_state ${PROJECT_SOURCE_DIR}/fuzz/LRUStateFuzz.cpp AppResources)
