qm_add_fuzz(gait_keywords ${PROJECT_SOURCE_DIR}/fuzz/GaitKeywordsFuzz.cpp CreatureAnimRuntime)
