// An empty source: a target built from it only carries a precompiled header that other targets
// reuse (qm_test_pch for test code, qm_lib_pch and qm_lib_pch_pic for library code).
