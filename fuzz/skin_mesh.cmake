qm_add_fuzz(skin_mesh ${PROJECT_SOURCE_DIR}/fuzz/SkinMeshFuzz.cpp EditorModelFiles)
