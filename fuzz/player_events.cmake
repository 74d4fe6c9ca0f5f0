qm_add_fuzz(player_events ${PROJECT_SOURCE_DIR}/fuzz/PlayerEventsFuzz.cpp ProceduralAnimation)
if(TARGET fuzz_player_events_code)
  # The animation builder of the runtime's tests names its fixture folder.
  target_compile_definitions(fuzz_player_events_code PRIVATE QM_ANIM_FIXTURES="")
endif()
