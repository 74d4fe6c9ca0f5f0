qm_add_fuzz(settings_presets ${PROJECT_SOURCE_DIR}/fuzz/SettingsPresetsFuzz.cpp UISettings)
