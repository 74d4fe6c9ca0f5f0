qm_add_bench(particles ${CMAKE_CURRENT_SOURCE_DIR}/ParticlesBench.cpp PlexaComponents)
