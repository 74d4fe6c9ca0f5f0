qm_add_fuzz(object_messages ${PROJECT_SOURCE_DIR}/fuzz/ObjectMessagesFuzz.cpp SimReplication)
