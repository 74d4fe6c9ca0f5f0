qm_add_fuzz(anim_state_text ${PROJECT_SOURCE_DIR}/fuzz/AnimStateTextFuzz.cpp GameClient AppShell)
