qm_add_bench(body_solver ${CMAKE_CURRENT_SOURCE_DIR}/BodySolverBench.cpp ProceduralAnimation)
