qm_add_fuzz(anim_file ${PROJECT_SOURCE_DIR}/fuzz/AnimFileFuzz.cpp CreatureAnimRuntime)
