qm_add_fuzz(level_geometry_text ${PROJECT_SOURCE_DIR}/fuzz/LevelGeometryTextFuzz.cpp AINavigation)
