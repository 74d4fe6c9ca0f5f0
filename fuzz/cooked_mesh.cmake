qm_add_fuzz(cooked_mesh ${PROJECT_SOURCE_DIR}/fuzz/CookedMeshFuzz.cpp compat_physx)
