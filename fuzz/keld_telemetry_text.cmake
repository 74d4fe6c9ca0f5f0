qm_add_fuzz(keld_telemetry_text ${PROJECT_SOURCE_DIR}/fuzz/KeldTelemetryTextFuzz.cpp KeldSDK)
