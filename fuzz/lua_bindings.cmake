qm_add_fuzz(lua_bindings ${PROJECT_SOURCE_DIR}/fuzz/LuaBindingsFuzz.cpp LuaGameBindings LuaScripting)
