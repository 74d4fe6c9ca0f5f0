# The hub reaches the effects components through the program, which links them.
qm_add_bench(shown_states ${CMAKE_CURRENT_SOURCE_DIR}/ShownStatesBench.cpp GameGraphics PlexaComponents)
