qm_add_bench(scene_renderers ${CMAKE_CURRENT_SOURCE_DIR}/SceneRenderersBench.cpp GameRenderers compat_d3d9)
