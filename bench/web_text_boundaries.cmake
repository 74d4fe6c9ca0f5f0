qm_add_bench(web_text_boundaries ${CMAKE_CURRENT_SOURCE_DIR}/WebTextBoundariesBench.cpp WebKit)
