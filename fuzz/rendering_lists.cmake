qm_add_fuzz(rendering_lists ${PROJECT_SOURCE_DIR}/fuzz/RenderingListsFuzz.cpp GameLightRenderers GameRenderAddOns AppKernel)
