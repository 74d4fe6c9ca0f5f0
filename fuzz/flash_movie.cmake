qm_add_fuzz(flash_movie ${PROJECT_SOURCE_DIR}/fuzz/FlashMovieFuzz.cpp compat_flashkit)
