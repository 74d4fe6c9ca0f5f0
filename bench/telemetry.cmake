qm_add_bench(telemetry ${CMAKE_CURRENT_SOURCE_DIR}/TelemetryBench.cpp WebTelemetry)
