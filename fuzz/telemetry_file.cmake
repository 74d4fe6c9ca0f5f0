qm_add_fuzz(telemetry_file ${PROJECT_SOURCE_DIR}/fuzz/TelemetryFileFuzz.cpp WebTelemetry)
