qm_add_fuzz(trigger_commands ${PROJECT_SOURCE_DIR}/fuzz/TriggerCommandsFuzz.cpp GameClient AppShell)
