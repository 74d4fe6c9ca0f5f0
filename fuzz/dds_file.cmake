qm_add_fuzz(dds_file ${PROJECT_SOURCE_DIR}/fuzz/DdsFileFuzz.cpp GameGraphicsResources)
