# Vertex welding against meshoptimizer's vertex remap (the reference, benchmark only).
find_library(QM_MESHOPTIMIZER meshoptimizer)
if(QM_MESHOPTIMIZER)
  qm_add_bench(weld ${CMAKE_CURRENT_SOURCE_DIR}/WeldBench.cpp WebShared ${QM_MESHOPTIMIZER})
endif()
