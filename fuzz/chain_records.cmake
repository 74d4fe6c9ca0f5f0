qm_add_fuzz(chain_records ${PROJECT_SOURCE_DIR}/fuzz/ChainRecordsFuzz.cpp AppShell)
