qm_add_fuzz(movie_vp6_container ${PROJECT_SOURCE_DIR}/fuzz/MovieVp6ContainerFuzz.cpp SharingMovie)
