qm_add_fuzz(sfx4_time_stretch ${PROJECT_SOURCE_DIR}/fuzz/Sfx4TimeStretchFuzz.cpp AudioSfx4)
