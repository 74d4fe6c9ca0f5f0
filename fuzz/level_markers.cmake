qm_add_fuzz(level_markers ${PROJECT_SOURCE_DIR}/fuzz/LevelMarkersFuzz.cpp SimComponents)
