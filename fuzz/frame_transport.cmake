qm_add_fuzz(frame_transport ${PROJECT_SOURCE_DIR}/fuzz/FrameTransportFuzz.cpp VardaSDK)
