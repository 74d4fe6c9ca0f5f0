qm_add_fuzz(message_fields ${PROJECT_SOURCE_DIR}/fuzz/MessageFieldsFuzz.cpp OrvelNet)
