qm_add_bench(baked_pose ${CMAKE_CURRENT_SOURCE_DIR}/BakedPoseBench.cpp ProceduralAnimation)
