qm_add_fuzz(target_frame_ms ${PROJECT_SOURCE_DIR}/fuzz/TargetFrameMsFuzz.cpp AppShell)
