# Cutting a mesh by a plane against a plain per-triangle classification loop.
qm_add_bench(mesh_cut ${CMAKE_CURRENT_SOURCE_DIR}/MeshCutBench.cpp GraphicsMeshCut)
