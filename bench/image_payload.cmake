qm_add_bench(image_payload ${CMAKE_CURRENT_SOURCE_DIR}/ImagePayloadBench.cpp AppResources)
