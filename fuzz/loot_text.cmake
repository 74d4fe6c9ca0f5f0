qm_add_fuzz(loot_text ${PROJECT_SOURCE_DIR}/fuzz/LootTextFuzz.cpp DataDescriptors GameplayRules)
