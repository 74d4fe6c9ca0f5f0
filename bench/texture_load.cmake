qm_add_bench(texture_load ${CMAKE_CURRENT_SOURCE_DIR}/TextureLoadBench.cpp GraphicsTextures)
