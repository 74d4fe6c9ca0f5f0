qm_add_bench(flash_movie ${CMAKE_CURRENT_SOURCE_DIR}/FlashMovieBench.cpp FlashRenderer compat_flashkit)
if(TARGET bench_flash_movie)
  target_compile_definitions(bench_flash_movie PRIVATE QM_MOVIE_SOURCES="${PROJECT_SOURCE_DIR}/data/default/UI/Movies")
endif()
