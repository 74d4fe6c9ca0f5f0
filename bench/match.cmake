qm_add_bench(match ${CMAKE_CURRENT_SOURCE_DIR}/MatchBench.cpp MatchTesting)
target_compile_definitions(bench_match PRIVATE QM_BUILD_DATA_DIR="${CMAKE_BINARY_DIR}/Data/"
                           QM_SOURCE_DIR="${PROJECT_SOURCE_DIR}/")
add_dependencies(bench_match default_data compile_asset_data)
