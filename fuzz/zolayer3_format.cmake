qm_add_fuzz(zolayer3_format ${PROJECT_SOURCE_DIR}/fuzz/ZoLayer3FormatFuzz.cpp AudioMiddleware)
