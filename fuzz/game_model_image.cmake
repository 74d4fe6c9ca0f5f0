qm_add_fuzz(game_model_image ${PROJECT_SOURCE_DIR}/fuzz/GameModelImageFuzz.cpp GameGraphicsResources GameRenderers)
