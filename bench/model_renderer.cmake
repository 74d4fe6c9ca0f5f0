qm_add_bench(model_renderer ${CMAKE_CURRENT_SOURCE_DIR}/ModelRendererBench.cpp GameModelRenderer compat_d3d9)
target_sources(bench_model_renderer PRIVATE ${PROJECT_SOURCE_DIR}/graphics/world/tests/HeadlessDevice.cpp)
target_compile_definitions(bench_model_renderer PRIVATE
                           QM_GAME_MODEL_DATA="${PROJECT_SOURCE_DIR}/graphics/renderers/resources/tests/data")
