qm_add_fuzz(action_records ${PROJECT_SOURCE_DIR}/fuzz/ActionRecordsFuzz.cpp GameClient AppShell)
