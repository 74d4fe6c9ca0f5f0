# The room runs over the front end's recording neighbours and the simulator's test doubles,
# made where the tests are built.
if(TARGET FrontEndFakes AND TARGET SimulatorTestSupport)
  qm_add_bench(flash_collection ${CMAKE_CURRENT_SOURCE_DIR}/FlashCollectionBench.cpp FlashCollection FrontEndFakes
               SimulatorTestSupport)
endif()
