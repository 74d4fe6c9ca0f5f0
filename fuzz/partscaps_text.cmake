qm_add_fuzz(partscaps_text ${PROJECT_SOURCE_DIR}/fuzz/PartCapsTextFuzz.cpp ProceduralAnimation)
