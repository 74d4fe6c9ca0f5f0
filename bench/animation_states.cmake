# The animation state look-ups and the per-frame update run on the test runtime's creatures.
if(TARGET GameClientTestSupport)
  qm_add_bench(animation_states ${CMAKE_CURRENT_SOURCE_DIR}/AnimationStatesBench.cpp GameClient GameClientTestSupport)
endif()
