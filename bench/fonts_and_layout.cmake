qm_add_bench(fonts_and_layout ${CMAKE_CURRENT_SOURCE_DIR}/FontsAndLayoutBench.cpp TextEngine ${QM_SQUISH_LIBRARY})
