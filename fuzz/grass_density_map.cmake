qm_add_fuzz(grass_density_map ${PROJECT_SOURCE_DIR}/fuzz/GrassDensityMapFuzz.cpp GameSceneRenderers)
