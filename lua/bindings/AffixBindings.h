#pragma once
// "nAffix": affix scripts register their definitions (as every registration does: a known name
// keeps its first definition unless the calling thread allows redefinition), and scripts ask
// and clear the validity of the level's affix points (ids in the simulator's affix-point set;
// a simulator without one, client mode, has no valid point).

#include "lua/LuaBindings.h"

#include <cstdint>

inline constexpr const char* kAffixNamespace = "nAffix";

const cLuaNamespaceEntry* AffixEntries(uint32_t* count);
void AddAffixNamespace();
