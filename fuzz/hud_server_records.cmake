qm_add_fuzz(hud_server_records ${PROJECT_SOURCE_DIR}/fuzz/HudServerRecordsFuzz.cpp FlashHUD FrontEndFakes SimulatorCore)
