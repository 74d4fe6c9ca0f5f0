qm_add_fuzz(mesh_cut ${PROJECT_SOURCE_DIR}/fuzz/MeshCutFuzz.cpp AppKernel GraphicsMeshCut)
