qm_add_bench(light_renderer ${CMAKE_CURRENT_SOURCE_DIR}/LightRendererBench.cpp GameLightRenderers compat_d3d9)
target_sources(bench_light_renderer PRIVATE ${PROJECT_SOURCE_DIR}/graphics/world/tests/HeadlessDevice.cpp)
