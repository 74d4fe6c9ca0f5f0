qm_add_bench(linescript ${CMAKE_CURRENT_SOURCE_DIR}/LineScriptBench.cpp AppScript)
