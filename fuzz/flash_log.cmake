qm_add_fuzz(flash_log ${PROJECT_SOURCE_DIR}/fuzz/FlashLogFuzz.cpp FlashHost)
