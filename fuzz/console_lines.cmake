qm_add_fuzz(console_lines ${PROJECT_SOURCE_DIR}/fuzz/ConsoleLinesFuzz.cpp AppScript AppKernel)
