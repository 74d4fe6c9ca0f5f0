qm_add_fuzz(map_capture_names ${PROJECT_SOURCE_DIR}/fuzz/MapCaptureNamesFuzz.cpp GameMapCapture)
