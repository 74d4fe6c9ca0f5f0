qm_add_bench(skin_polygonizer ${CMAKE_CURRENT_SOURCE_DIR}/SkinPolygonizerBench.cpp BakeSkin)
