qm_add_fuzz(download_headers ${PROJECT_SOURCE_DIR}/fuzz/DownloadHeadersFuzz.cpp WebApi)
