qm_add_fuzz(crystal_drag ${PROJECT_SOURCE_DIR}/fuzz/CrystalDragFuzz.cpp SimComponents)
