qm_add_bench(particle_walk ${CMAKE_CURRENT_SOURCE_DIR}/ParticleWalkBench.cpp SkinPaint)
