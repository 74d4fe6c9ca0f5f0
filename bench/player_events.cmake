qm_add_bench(player_events ${CMAKE_CURRENT_SOURCE_DIR}/PlayerEventsBench.cpp ProceduralAnimation)
# The animation builder of the runtime's tests names its fixture folder.
target_compile_definitions(bench_player_events PRIVATE QM_ANIM_FIXTURES="")
