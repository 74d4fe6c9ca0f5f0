qm_add_bench(physics ${CMAKE_CURRENT_SOURCE_DIR}/PhysicsBench.cpp compat_physx)
