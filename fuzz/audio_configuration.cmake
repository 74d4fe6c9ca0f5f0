qm_add_fuzz(audio_configuration ${PROJECT_SOURCE_DIR}/fuzz/AudioConfigurationFuzz.cpp AudioLayer)
