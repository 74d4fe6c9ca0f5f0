qm_add_fuzz(effect_commands ${PROJECT_SOURCE_DIR}/fuzz/EffectCommandsFuzz.cpp PlexaConsole)
