qm_add_bench(flash_render ${CMAKE_CURRENT_SOURCE_DIR}/FlashRenderBench.cpp FlashRenderer)
