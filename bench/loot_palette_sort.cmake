qm_add_bench(loot_palette_sort ${CMAKE_CURRENT_SOURCE_DIR}/LootPaletteSortBench.cpp EditorGame)
