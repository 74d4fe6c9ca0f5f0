# The creature model builds; the export mesh's weld beside meshoptimizer's (the reference,
# benchmark only).
find_library(QM_MESHOPTIMIZER meshoptimizer)
if(QM_MESHOPTIMIZER)
  qm_add_bench(creature_model ${CMAKE_CURRENT_SOURCE_DIR}/CreatureModelBench.cpp BakeModel ${QM_MESHOPTIMIZER})
endif()
