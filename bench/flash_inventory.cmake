# The inventory screen runs over the front end's recording neighbours, made where the tests are
# built.
if(TARGET FrontEndFakes)
  qm_add_bench(flash_inventory ${CMAKE_CURRENT_SOURCE_DIR}/FlashInventoryBench.cpp FlashScreens FrontEndFakes)
endif()
