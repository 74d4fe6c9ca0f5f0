qm_add_fuzz(map_sampling ${PROJECT_SOURCE_DIR}/fuzz/MapSamplingFuzz.cpp PlexaResources)
