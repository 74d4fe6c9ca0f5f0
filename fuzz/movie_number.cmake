qm_add_fuzz(movie_number ${PROJECT_SOURCE_DIR}/fuzz/MovieNumberFuzz.cpp AppShell)
