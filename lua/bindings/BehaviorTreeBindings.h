#pragma once
// "nBehaviorTree": a running behaviour's agent and target, found through the calling thread's
// context (the behaviour call it runs for); the null id without one.

#include "lua/LuaBindings.h"

#include <cstdint>

inline constexpr const char* kBehaviorTreeNamespace = "nBehaviorTree";

const cLuaNamespaceEntry* BehaviorTreeEntries(uint32_t* count);
void AddBehaviorTreeNamespace();
