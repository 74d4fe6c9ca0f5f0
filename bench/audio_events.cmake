qm_add_bench(audio_events ${CMAKE_CURRENT_SOURCE_DIR}/AudioEventsBench.cpp AudioLayer)
