qm_add_fuzz(part_animations ${PROJECT_SOURCE_DIR}/fuzz/PartAnimationsFuzz.cpp BakeStages AppKernel)
