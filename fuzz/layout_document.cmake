qm_add_fuzz(layout_document ${PROJECT_SOURCE_DIR}/fuzz/LayoutDocumentFuzz.cpp AxlWinFrameworkTestSupport)
