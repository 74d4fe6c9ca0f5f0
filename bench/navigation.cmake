qm_add_bench(navigation ${CMAKE_CURRENT_SOURCE_DIR}/NavigationBench.cpp AINavigation)
target_compile_definitions(bench_navigation PRIVATE QM_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
