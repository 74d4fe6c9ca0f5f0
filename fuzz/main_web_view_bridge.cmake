qm_add_fuzz(main_web_view_bridge ${PROJECT_SOURCE_DIR}/fuzz/MainWebViewBridgeFuzz.cpp FlashUIManager)
