qm_add_fuzz(lua_script ${PROJECT_SOURCE_DIR}/fuzz/LuaScriptFuzz.cpp LuaScripting)
