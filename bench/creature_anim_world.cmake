# The headless device comes from the graphics world's test support.
if(TARGET GraphicsWorldTestSupport)
  qm_add_bench(creature_anim_world ${CMAKE_CURRENT_SOURCE_DIR}/CreatureAnimWorldBench.cpp CreatureAnimRuntime GraphicsWorldTestSupport)
endif()
