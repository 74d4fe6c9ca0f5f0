qm_add_fuzz(track_preset_xml ${PROJECT_SOURCE_DIR}/fuzz/TrackPresetXmlFuzz.cpp GameSound TextEngine)
