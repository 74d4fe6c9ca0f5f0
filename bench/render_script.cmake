qm_add_bench(render_script ${CMAKE_CURRENT_SOURCE_DIR}/RenderScriptBench.cpp GameRenderCore)
