qm_add_fuzz(movie_avi_container ${PROJECT_SOURCE_DIR}/fuzz/MovieAviContainerFuzz.cpp SharingMovie)
