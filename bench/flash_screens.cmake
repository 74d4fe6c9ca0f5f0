# The results fill runs the screen over the front end's recording neighbours, made where the
# tests are built.
if(TARGET FrontEndFakes)
  qm_add_bench(flash_screens ${CMAKE_CURRENT_SOURCE_DIR}/FlashScreensBench.cpp FlashScreens FrontEndFakes SimulatorCore)
  target_compile_definitions(bench_flash_screens PRIVATE QM_BENCH_SCREENS=1)
else()
  qm_add_bench(flash_screens ${CMAKE_CURRENT_SOURCE_DIR}/FlashScreensBench.cpp FlashHost)
endif()
