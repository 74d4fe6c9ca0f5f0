# The audio layer's effect plug-ins and plug-in chains, run on the stand-in middleware core.
if(TARGET AudioLayerTestSupport)
  qm_add_bench(audio_effects ${CMAKE_CURRENT_SOURCE_DIR}/AudioEffectsBench.cpp AudioLayer AudioLayerTestSupport)
endif()
