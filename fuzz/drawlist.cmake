qm_add_fuzz(drawlist ${PROJECT_SOURCE_DIR}/fuzz/DrawListFuzz.cpp TzWare)
