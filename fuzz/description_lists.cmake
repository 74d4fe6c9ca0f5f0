qm_add_fuzz(description_lists ${PROJECT_SOURCE_DIR}/fuzz/DescriptionListFuzz.cpp GraphicsTextures)
