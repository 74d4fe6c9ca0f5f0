qm_add_bench(simulator ${CMAKE_CURRENT_SOURCE_DIR}/SimulatorBench.cpp SimulatorTestSupport)
