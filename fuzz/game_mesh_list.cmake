qm_add_fuzz(game_mesh_list ${PROJECT_SOURCE_DIR}/fuzz/GameMeshListFuzz.cpp GameGraphicsResources)
