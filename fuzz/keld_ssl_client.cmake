# The client runs against the test server's engine, which lives with the tests.
if(TARGET KeldTestSupport)
  qm_add_fuzz(keld_ssl_client ${PROJECT_SOURCE_DIR}/fuzz/KeldSslClientFuzz.cpp KeldSDK KeldTestSupport)
endif()
