qm_add_fuzz(flash_callbacks ${PROJECT_SOURCE_DIR}/fuzz/FlashCallbacksFuzz.cpp FlashUIManager FlashHUD FrontEndFakes SimulatorCore)
