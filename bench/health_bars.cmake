# One frame of 32 overhead bars over moving objects, against a plain projection loop. The bars
# run over the front end's recording neighbours, made where the tests are built.
if(TARGET FrontEndFakes)
  qm_add_bench(health_bars ${CMAKE_CURRENT_SOURCE_DIR}/HealthBarsBench.cpp FlashHUD FlashHost FrontEndFakes)
endif()
