qm_add_fuzz(keld_qos_receive ${PROJECT_SOURCE_DIR}/fuzz/KeldQosReceiveFuzz.cpp KeldSDK)
