qm_add_fuzz(ui_tokens ${PROJECT_SOURCE_DIR}/fuzz/UiTokensFuzz.cpp FlashUITexts AppShell SimulatorCore)
