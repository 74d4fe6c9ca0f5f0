qm_add_fuzz(sfx4_lpc_decoder ${PROJECT_SOURCE_DIR}/fuzz/Sfx4LpcDecoderFuzz.cpp AudioSfx4)
