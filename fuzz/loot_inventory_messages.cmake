qm_add_fuzz(loot_inventory_messages ${PROJECT_SOURCE_DIR}/fuzz/LootInventoryMessagesFuzz.cpp EditorGame)
