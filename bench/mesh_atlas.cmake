qm_add_bench(mesh_atlas ${CMAKE_CURRENT_SOURCE_DIR}/MeshAtlasBench.cpp GraphicsMesh)
