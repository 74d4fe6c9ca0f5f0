qm_add_fuzz(render_script ${PROJECT_SOURCE_DIR}/fuzz/RenderScriptFuzz.cpp GameRenderPipeline GameShaderData)
