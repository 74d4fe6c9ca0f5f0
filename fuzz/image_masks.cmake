qm_add_fuzz(image_masks ${PROJECT_SOURCE_DIR}/fuzz/ImageMasksFuzz.cpp AxlWinFrameworkTestSupport)
