qm_add_fuzz(app_settings ${PROJECT_SOURCE_DIR}/fuzz/AppSettingsFuzz.cpp AppKernel)
