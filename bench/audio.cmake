qm_add_bench(audio_core ${CMAKE_CURRENT_SOURCE_DIR}/AudioCoreBench.cpp AudioMiddleware)
qm_add_bench(audio_codecs ${CMAKE_CURRENT_SOURCE_DIR}/AudioCodecsBench.cpp AudioMiddleware)
