qm_add_fuzz(ui_image_atlas ${PROJECT_SOURCE_DIR}/fuzz/UIImageAtlasFuzz.cpp UIWindows)
