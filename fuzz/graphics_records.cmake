qm_add_fuzz(graphics_records ${PROJECT_SOURCE_DIR}/fuzz/GraphicsRecordsFuzz.cpp TzWare)
