qm_add_fuzz(navmesh_record ${PROJECT_SOURCE_DIR}/fuzz/NavMeshRecordFuzz.cpp compat_navpower)
