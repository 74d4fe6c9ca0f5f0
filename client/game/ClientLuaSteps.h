#pragma once
// Steps the program adds to the game client's system creation that the client cannot link
// itself (the render pipeline library): opened gets the client simulator's Lua state after the
// client's own tables and before the client scripts run; closing gets it before the simulator
// (and its state) goes. Either may stay null.

struct lua_State;

struct sClientLuaSteps
{
    void (*mOpened)(lua_State* L) = nullptr;
    void (*mClosing)(lua_State* L) = nullptr;
};

inline sClientLuaSteps gClientLuaSteps;
