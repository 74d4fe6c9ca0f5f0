qm_add_bench(kdtree ${CMAKE_CURRENT_SOURCE_DIR}/KdTreeBench.cpp TzWare)
