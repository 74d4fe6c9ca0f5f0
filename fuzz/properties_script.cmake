qm_add_fuzz(properties_script ${PROJECT_SOURCE_DIR}/fuzz/PropertiesScriptFuzz.cpp AppKernel AppResources)
