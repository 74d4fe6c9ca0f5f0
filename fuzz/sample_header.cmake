# The voice runs on the stand-in core of the audio layer's tests.
if(TARGET AudioLayerTestSupport)
  qm_add_fuzz(sample_header ${PROJECT_SOURCE_DIR}/fuzz/SampleHeaderFuzz.cpp AudioLayer AudioLayerTestSupport)
endif()
