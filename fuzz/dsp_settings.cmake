qm_add_fuzz(dsp_settings ${PROJECT_SOURCE_DIR}/fuzz/DspSettingsFuzz.cpp AudioMiddleware)
