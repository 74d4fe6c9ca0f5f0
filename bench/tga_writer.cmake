qm_add_bench(tga_writer ${CMAKE_CURRENT_SOURCE_DIR}/TgaWriterBench.cpp GraphicsCoreHelpers Pixor)
