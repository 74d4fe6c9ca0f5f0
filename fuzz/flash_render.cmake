qm_add_fuzz(flash_render ${PROJECT_SOURCE_DIR}/fuzz/FlashRenderFuzz.cpp FlashRenderer)
