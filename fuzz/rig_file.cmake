qm_add_fuzz(rig_file ${PROJECT_SOURCE_DIR}/fuzz/RigFileFuzz.cpp CreatureAnimRuntime)
