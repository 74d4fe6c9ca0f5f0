qm_add_fuzz(flash_bridges ${PROJECT_SOURCE_DIR}/fuzz/FlashBridgesFuzz.cpp FlashHost)
