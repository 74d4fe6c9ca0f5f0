#pragma once
// The script side of a definition registration, (name, table): the table is read through the
// record filler into the definition of the name's id (the lower-case FNV-1 hash) in the global
// data; a name already defined keeps its first definition unless the calling thread's base
// allows redefinition (its redefinition counter is positive). No results; a name that is not a
// string registers nothing.

#include "simulator/globaldata/IDefinitionScriptSystem.h"

struct lua_State;

namespace OV {
class cScriptValue;
}

using DefinitionRegisterFn = void (*)(const OV::IDefinitionScriptSystem& system, const char* name,
                                      const OV::cScriptValue& table);

int RegisterDefinitionFromLua(lua_State* L, DefinitionRegisterFn registerDefinition);
