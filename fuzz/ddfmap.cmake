qm_add_fuzz(ddfmap ${PROJECT_SOURCE_DIR}/fuzz/DDFMapFuzz.cpp AppResources)
