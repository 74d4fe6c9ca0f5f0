qm_add_bench(audio_delay ${CMAKE_CURRENT_SOURCE_DIR}/AudioDelayBench.cpp AudioMiddleware)
