qm_add_fuzz(time_value ${PROJECT_SOURCE_DIR}/fuzz/TimeValueFuzz.cpp VardaSDK)
