qm_add_fuzz(geometry_text ${PROJECT_SOURCE_DIR}/fuzz/GeometryTextFuzz.cpp GameGraphicsResources)
