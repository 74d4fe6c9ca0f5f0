qm_add_fuzz(anim_events ${PROJECT_SOURCE_DIR}/fuzz/AnimEventsFuzz.cpp ProceduralAnimation)
