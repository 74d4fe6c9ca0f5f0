qm_add_fuzz(mesh_data ${PROJECT_SOURCE_DIR}/fuzz/MeshDataFuzz.cpp AppKernel GraphicsMesh)
