qm_add_fuzz(animator_text ${PROJECT_SOURCE_DIR}/fuzz/AnimatorTextFuzz.cpp SimComponents)
