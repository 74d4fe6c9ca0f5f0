# The content-sharing client: a form body with a 16 MiB file part read in 32,000-byte blocks
# beside reading the file directly, and 10,000 small jobs through the queue beside the same
# requests submitted straight to the HTTP client (the document test server lives with the tests).
if(TARGET AxlNetTestSupport)
  qm_add_bench(sharing_client ${CMAKE_CURRENT_SOURCE_DIR}/SharingClientBench.cpp SharingClient AxlNetTestSupport)
endif()
