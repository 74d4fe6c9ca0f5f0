qm_add_bench(shader_data ${CMAKE_CURRENT_SOURCE_DIR}/ShaderDataBench.cpp GraphicsWorld)
