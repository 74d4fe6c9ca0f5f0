qm_add_fuzz(protohttp ${PROJECT_SOURCE_DIR}/fuzz/ProtoHttpFuzz.cpp KeldSDK)
