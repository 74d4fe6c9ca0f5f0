qm_add_bench(model_worlds ${CMAKE_CURRENT_SOURCE_DIR}/ModelWorldsBench.cpp GraphicsModelWorld)
