qm_add_fuzz(crash_linker_map ${PROJECT_SOURCE_DIR}/fuzz/CrashLinkerMapFuzz.cpp WebCrash)
