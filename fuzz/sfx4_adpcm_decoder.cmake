qm_add_fuzz(sfx4_adpcm_decoder ${PROJECT_SOURCE_DIR}/fuzz/Sfx4AdpcmDecoderFuzz.cpp AudioSfx4)
