qm_add_fuzz(rig_model ${PROJECT_SOURCE_DIR}/fuzz/RigModelFuzz.cpp CreatureAnimRuntime)
