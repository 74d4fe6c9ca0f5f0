# A 100 MiB patch file resumed from 50 MiB through the download jobs, beside the HTTP client's
# own ranged download of the same tail (the document test server lives with the tests).
if(TARGET AxlNetTestSupport AND TARGET WebApi AND TARGET AppShell)
  qm_add_bench(download_jobs ${CMAKE_CURRENT_SOURCE_DIR}/DownloadJobsBench.cpp WebApi SharingClient AppShell AxlNetTestSupport)
endif()
