qm_add_bench(audio_filters ${CMAKE_CURRENT_SOURCE_DIR}/AudioFiltersBench.cpp AudioMiddleware)
