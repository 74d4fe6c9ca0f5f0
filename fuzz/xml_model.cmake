qm_add_fuzz(xml_model ${PROJECT_SOURCE_DIR}/fuzz/XmlModelFuzz.cpp EditorModelFiles)
