qm_add_fuzz(physics_instance ${PROJECT_SOURCE_DIR}/fuzz/PhysicsInstanceFuzz.cpp AIPhysics)
