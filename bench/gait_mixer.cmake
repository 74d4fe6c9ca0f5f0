qm_add_bench(gait_mixer ${CMAKE_CURRENT_SOURCE_DIR}/GaitMixerBench.cpp ProceduralAnimation)
