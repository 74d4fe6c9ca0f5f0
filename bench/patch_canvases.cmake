qm_add_bench(patch_canvases ${CMAKE_CURRENT_SOURCE_DIR}/PatchCanvasBench.cpp PatchEngine)
