# The client's test runtime, made where the tests are built, supplies the game objects.
if(TARGET GameClientTestSupport)
  qm_add_bench(atmosphere_tracks ${CMAKE_CURRENT_SOURCE_DIR}/AtmosphereTracksBench.cpp GameGraphics GameClientTestSupport)
endif()
