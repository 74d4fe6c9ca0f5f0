qm_add_fuzz(crash_elf_image ${PROJECT_SOURCE_DIR}/fuzz/CrashElfImageFuzz.cpp WebCrash)
