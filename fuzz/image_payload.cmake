qm_add_fuzz(image_payload ${PROJECT_SOURCE_DIR}/fuzz/ImagePayloadFuzz.cpp AppResources)
