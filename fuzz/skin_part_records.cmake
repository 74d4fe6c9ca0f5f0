qm_add_fuzz(skin_part_records ${PROJECT_SOURCE_DIR}/fuzz/SkinPartRecordsFuzz.cpp Skinner)
