qm_add_fuzz(skin_geometry ${PROJECT_SOURCE_DIR}/fuzz/SkinGeometryFuzz.cpp Skinner)
