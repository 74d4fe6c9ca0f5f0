qm_add_fuzz(level_results ${PROJECT_SOURCE_DIR}/fuzz/LevelResultsFuzz.cpp FlashScreens FrontEndFakes SimulatorCore)
