qm_add_bench(web_view ${CMAKE_CURRENT_SOURCE_DIR}/WebViewBench.cpp WebKit)
add_dependencies(bench_web_view ZoWebKit)
target_compile_definitions(bench_web_view PRIVATE QM_WEB_ENGINE_LIBRARY="$<TARGET_FILE:ZoWebKit>")
