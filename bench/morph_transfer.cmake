qm_add_bench(morph_transfer ${CMAKE_CURRENT_SOURCE_DIR}/MorphTransferBench.cpp GraphicsMorph GraphicsPoseTransfer
             GraphicsModelInstance GraphicsMeshUpload GraphicsMesh GraphicsWorld TzWare)
