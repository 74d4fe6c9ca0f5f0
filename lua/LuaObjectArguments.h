#pragma once
// Game objects named by script arguments: a handle (a number truncated, or a light userdata's
// 32 bits) resolved through the current simulator's object manager. 0, nil, text, a stale
// handle or no current simulator give null.

struct lua_State;
class cGameObject;

cGameObject* GetObjectFromArgument(lua_State* L, int index);
