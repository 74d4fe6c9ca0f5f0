qm_add_fuzz(server_messages ${PROJECT_SOURCE_DIR}/fuzz/ServerMessagesFuzz.cpp SimComponents SimulatorCore)
