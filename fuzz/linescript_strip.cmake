qm_add_fuzz(linescript_strip ${PROJECT_SOURCE_DIR}/fuzz/LineScriptStripFuzz.cpp AxlKernel)
