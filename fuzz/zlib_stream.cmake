qm_add_fuzz(zlib_stream ${PROJECT_SOURCE_DIR}/fuzz/ZLibStreamFuzz.cpp AppResources)
