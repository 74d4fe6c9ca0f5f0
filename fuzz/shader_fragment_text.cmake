qm_add_fuzz(shader_fragment_text ${PROJECT_SOURCE_DIR}/fuzz/ShaderFragmentTextFuzz.cpp GraphicsMaterials)
