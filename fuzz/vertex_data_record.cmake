qm_add_fuzz(vertex_data_record ${PROJECT_SOURCE_DIR}/fuzz/VertexDataRecordFuzz.cpp GraphicsCoreHelpers)
