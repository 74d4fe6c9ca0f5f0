qm_add_bench(asset_data ${CMAKE_CURRENT_SOURCE_DIR}/AssetDataBench.cpp SimAssets)
target_compile_definitions(bench_asset_data PRIVATE QM_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
