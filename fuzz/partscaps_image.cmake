qm_add_fuzz(partscaps_image ${PROJECT_SOURCE_DIR}/fuzz/PartCapsImageFuzz.cpp ProceduralAnimation)
