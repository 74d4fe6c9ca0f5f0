qm_add_bench(skin_build ${CMAKE_CURRENT_SOURCE_DIR}/SkinBuildBench.cpp Skinner GraphicsMesh)
