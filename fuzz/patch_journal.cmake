qm_add_fuzz(patch_journal ${PROJECT_SOURCE_DIR}/fuzz/PatchJournalFuzz.cpp AppShell)
