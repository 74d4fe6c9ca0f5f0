#pragma once
// "nThreadData": the numbered slots a thread's owner lends it (integers, handles and floats
// sharing 32-bit slots) and the named private tables of threads with their own globals.
// Called outside a script thread (the main state, a coroutine a script made), every function
// raises a Lua error.

#include "lua/LuaBindings.h"

#include <cstdint>

inline constexpr const char* kThreadDataNamespace = "nThreadData";
inline constexpr const char* kPrivateThreadTable = "_PRIVATETHREADTABLE";
inline constexpr const char* kNoThreadError = "No cLuaThread associated with this Lua context!\n";

// The table's entries, and their number.
const cLuaNamespaceEntry* ThreadDataEntries(uint32_t* count);
// Enters the table in the simulator's registration list.
void AddThreadDataNamespace();
