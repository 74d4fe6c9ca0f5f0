qm_add_bench(flash_host ${CMAKE_CURRENT_SOURCE_DIR}/FlashHostBench.cpp FlashHost)
