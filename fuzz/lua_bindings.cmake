qm_add_fuzz(lua_bindings ${PROJECT_SOURCE_DIR}/fuzz/LuaBindingsFuzz.cpp MatchTesting LuaGameBindings LuaScripting)
# The live match reads the build's data folder.
foreach(_t fuzz_lua_bindings fuzz_lua_bindings_corpus)
  if(TARGET ${_t})
    add_dependencies(${_t} default_data compile_asset_data)
  endif()
endforeach()
