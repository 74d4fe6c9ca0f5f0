# The client's test runtime, made where the tests are built, supplies the game objects.
if(TARGET GameClientTestSupport)
  qm_add_bench(object_graphics ${CMAKE_CURRENT_SOURCE_DIR}/ObjectGraphicsBench.cpp GameGraphics GameClientTestSupport)
endif()
