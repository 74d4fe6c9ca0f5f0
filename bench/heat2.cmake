qm_add_bench(heat2 ${CMAKE_CURRENT_SOURCE_DIR}/Heat2Bench.cpp VardaSDK)
