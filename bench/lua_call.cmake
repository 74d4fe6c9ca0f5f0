qm_add_bench(lua_call ${PROJECT_SOURCE_DIR}/bench/LuaCallBench.cpp LuaScripting)
