qm_add_bench(mesh_upload ${CMAKE_CURRENT_SOURCE_DIR}/MeshUploadBench.cpp GraphicsMeshUpload GraphicsMesh TzWare)
