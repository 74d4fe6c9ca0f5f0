qm_add_fuzz(sign_in_input ${PROJECT_SOURCE_DIR}/fuzz/SignInInputFuzz.cpp AppShell)
