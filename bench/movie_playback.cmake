# The movie player's YUV conversion beside a plain per-pixel loop of the same formula, and the
# decode thread with its 8 renderables beside decoding the same frames in a loop; the frames come
# from the sample movie's generator (the VP6 test encoder).
qm_add_bench(movie_playback ${CMAKE_CURRENT_SOURCE_DIR}/MoviePlaybackBench.cpp SharingMovie SharingVP6)
file(GLOB _movie_bench_vp6 CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/sharing/vp6/tests/support/*.cpp")
target_sources(bench_movie_playback PRIVATE ${_movie_bench_vp6}
               "${PROJECT_SOURCE_DIR}/sharing/movie/tests/support/SampleMovie.cpp")
