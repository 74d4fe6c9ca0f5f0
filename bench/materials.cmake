qm_add_bench(materials ${CMAKE_CURRENT_SOURCE_DIR}/MaterialsBench.cpp GraphicsBufferDraw GraphicsMaterials)
