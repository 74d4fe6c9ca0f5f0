qm_add_fuzz(kdtree ${PROJECT_SOURCE_DIR}/fuzz/KdTreeFuzz.cpp TzWare)
