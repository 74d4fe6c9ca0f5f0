qm_add_bench(locomotion ${CMAKE_CURRENT_SOURCE_DIR}/LocomotionBench.cpp ProceduralAnimation)
