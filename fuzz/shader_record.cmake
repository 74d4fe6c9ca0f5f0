qm_add_fuzz(shader_record ${PROJECT_SOURCE_DIR}/fuzz/ShaderRecordFuzz.cpp compat_d3d9)
