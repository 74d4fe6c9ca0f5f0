qm_add_fuzz(anim_list ${PROJECT_SOURCE_DIR}/fuzz/AnimListFuzz.cpp CreatureAnimRuntime)
