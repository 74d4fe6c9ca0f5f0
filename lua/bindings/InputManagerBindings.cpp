/*
 * Passes script questions about input on to the trigger sets that gCurrentTriggerSets points to at
 * the moment of the call. The pointer may be null, so each binding tests it before use and
 * otherwise answers false or 0.
 */
#include "lua/bindings/InputManagerBindings.h"

#include "lua/LuaThreadBase.h"

#include "client/input/ITriggerSets.h"

extern "C" {
#include <lua.h>
}

#include <iterator>

namespace {

int IsTriggerPressed(lua_State* L)
{
    ITriggerSets* input = gCurrentTriggerSets;
    lua_pushboolean(L, input && input->TriggerFired(GetHandleFromArgument(L, 1)));
    return 1;
}

int IsTriggerDown(lua_State* L)
{
    ITriggerSets* input = gCurrentTriggerSets;
    lua_pushboolean(L, input && input->TriggerHeld(GetHandleFromArgument(L, 1)));
    return 1;
}

int GetMouseWheelDelta(lua_State* L)
{
    const ITriggerSets* input = gCurrentTriggerSets;
    // The wheel movement is converted to a 32-bit integer before it is pushed, so scripts see no
    // fractions.
    lua_pushinteger(L, input ? LuaNumberToInt32(input->GetMouseWheelDelta()) : 0);
    return 1;
}

const cLuaNamespaceEntry kEntries[] = {
    {"IsTriggerPressed", &IsTriggerPressed},
    {"IsTriggerDown", &IsTriggerDown},
    {"GetMouseWheelDelta", &GetMouseWheelDelta},
};

} // namespace

const cLuaNamespaceEntry* InputManagerEntries(uint32_t* count)
{
    // A caller that needs only the table may pass null.
    if (count)
        *count = uint32_t(std::size(kEntries));
    return kEntries;
}
