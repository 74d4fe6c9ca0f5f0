qm_add_bench(audio_pass ${CMAKE_CURRENT_SOURCE_DIR}/AudioPassBench.cpp AudioLayer)
