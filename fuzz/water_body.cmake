qm_add_fuzz(water_body ${PROJECT_SOURCE_DIR}/fuzz/WaterBodyFuzz.cpp GameSceneRenderers)
