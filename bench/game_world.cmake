qm_add_bench(game_world ${CMAKE_CURRENT_SOURCE_DIR}/GameWorldBench.cpp GameplayRules AIPhysics SimulatorTestSupport)
# The projectile tick reads the sample level's physics package and source from the build's data.
target_compile_definitions(bench_game_world PRIVATE QM_BUILD_DATA_DIR="${CMAKE_BINARY_DIR}/Data/")
add_dependencies(bench_game_world default_data compile_asset_data)
