qm_add_fuzz(image_data ${PROJECT_SOURCE_DIR}/fuzz/ImageDataFuzz.cpp GraphicsTextures GraphicsMaterials)
