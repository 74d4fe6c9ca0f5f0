qm_add_fuzz(voice_template_text ${PROJECT_SOURCE_DIR}/fuzz/VoiceTemplateTextFuzz.cpp AudioLayer)
