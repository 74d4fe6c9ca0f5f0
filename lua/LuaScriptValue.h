#pragma once
// A Lua value as the global data's registration entry points take it: nil, booleans, numbers,
// texts and tables (string-keyed entries in the table's walk order, then the elements 1..n).
// Other types read as nil; tables nested deeper than kMaxDepth read as empty tables, so a
// table that holds itself ends.

#include "simulator/globaldata/ScriptValue.h"

struct lua_State;

inline constexpr int kScriptValueMaxDepth = 16;

OV::cScriptValue ReadScriptValue(lua_State* L, int index, int depth = 0);
