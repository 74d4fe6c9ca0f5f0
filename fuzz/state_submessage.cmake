qm_add_fuzz(state_submessage ${PROJECT_SOURCE_DIR}/fuzz/StateSubMessageFuzz.cpp FrontEndFakes)
