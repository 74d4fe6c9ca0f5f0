qm_add_fuzz(sfx4_chunk_stream ${PROJECT_SOURCE_DIR}/fuzz/Sfx4ChunkStreamFuzz.cpp AudioSfx4)
