# The sample replay's frames in the real client, drawn on Vulkan beside the recording device.
if(TARGET quillmoor)
  qm_add_bench(replay_frames ${CMAKE_CURRENT_SOURCE_DIR}/ReplayFrameBench.cpp)
  target_compile_definitions(bench_replay_frames PRIVATE QM_CLIENT_PROGRAM="$<TARGET_FILE:quillmoor>"
                                                         QM_CLIENT_DATA="${QM_DEFAULT_DATA_DIR}")
  # It links none of the tree's libraries: the root gives it the tree's headers (its scratch folder).
  target_include_directories(bench_replay_frames PRIVATE ${PROJECT_SOURCE_DIR})
  add_dependencies(bench_replay_frames quillmoor default_data sample_replay)
endif()
