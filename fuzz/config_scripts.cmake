qm_add_fuzz(config_scripts ${PROJECT_SOURCE_DIR}/fuzz/ConfigScriptsFuzz.cpp AppScript AppKernel)
