qm_add_bench(director ${CMAKE_CURRENT_SOURCE_DIR}/DirectorBench.cpp AIDirector AINavigation SimulatorTestSupport ZLIB::ZLIB)
