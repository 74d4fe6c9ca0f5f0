qm_add_fuzz(sh_images ${PROJECT_SOURCE_DIR}/fuzz/SHImagesFuzz.cpp GraphicsLighting)
