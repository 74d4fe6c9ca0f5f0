qm_add_fuzz(gait_image ${PROJECT_SOURCE_DIR}/fuzz/GaitImageFuzz.cpp ProceduralAnimation)
