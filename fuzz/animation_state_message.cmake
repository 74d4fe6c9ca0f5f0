qm_add_fuzz(animation_state_message ${PROJECT_SOURCE_DIR}/fuzz/AnimationStateMessageFuzz.cpp AIMessages)
