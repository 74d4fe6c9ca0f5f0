qm_add_fuzz(format_template ${PROJECT_SOURCE_DIR}/fuzz/FormatTemplateFuzz.cpp AxlKernel)
