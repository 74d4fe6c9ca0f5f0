qm_add_fuzz(vertex_format ${PROJECT_SOURCE_DIR}/fuzz/VertexFormatFuzz.cpp GraphicsWorld)
