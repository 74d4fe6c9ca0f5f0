qm_add_fuzz(gait_text ${PROJECT_SOURCE_DIR}/fuzz/GaitTextFuzz.cpp ProceduralAnimation)
