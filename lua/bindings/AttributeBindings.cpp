/*
 * Lets scripts modify and read the attributes of objects and manage attribute snapshots, which Lua
 * holds as handles. A modifier is known by the slot it was given; when the calling thread runs an
 * ability or modifier instance, adding also notes the slot there and removing clears that note.
 * The snapshot functions work apart from this and touch no instance.
 */
#include "lua/bindings/AttributeBindings.h"

#include "lua/LuaObjectArguments.h"
#include "lua/LuaThread.h"
#include "lua/LuaThreadBase.h"
#include "lua/bindings/AgentControl.h"

#include "ai/behavior/AbilityInstances.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "gameplay/rules/AttributeSnapshot.h"
#include "gameplay/rules/Attributes.h"
#include "simulator/core/GameObject.h"

extern "C" {
#include <lua.h>
}

#include <iterator>

namespace {

constexpr uint32_t kAbilityThreadMode = 1;
constexpr uint32_t kModifierThreadMode = 2;

// The ability or modifier instance the calling thread runs, or null.
cAbilityInstanceData* CallingInstance(lua_State* L)
{
    const cLuaThread* thread = CallingLuaThread(L);
    // The mode is tested before the context is used, because threads of other modes may keep a
    // different kind of handle there.
    if (!thread || (thread->mControlMode != kAbilityThreadMode && thread->mControlMode != kModifierThreadMode))
        return nullptr;
    return cAbilityInstanceData::Find(thread->GetContext());
}

// Null covers both a missing object and an object without attribute data. When the result is not
// null, the object handed back is not null either, so callers test only the attributes.
cAttributeData* AttributesArgument(lua_State* L, int index, cGameObject** object = nullptr)
{
    cGameObject* found = GetObjectFromArgument(L, index);
    if (object)
        *object = found;
    return found ? found->mAttributeData : nullptr;
}

int AddAttributeModifier(lua_State* L)
{
    cGameObject* object = nullptr;
    cAttributeData* attributes = AttributesArgument(L, 1, &object);
    if (!attributes)
    {
        lua_pushinteger(L, -1);
        return 1;
    }
    // Exactly four arguments are needed for the kind to be read; with three or five the modifier
    // is an add.
    const uint8_t kind = lua_gettop(L) == 4 ? uint8_t(LuaToInt32(L, 4)) : uint8_t(Gameplay::kModifierAdd);
    const int32_t slot = Gameplay::AddAttributeModifier(*attributes, uint32_t(LuaToInt32(L, 2)), kind,
                                                        float(lua_tonumber(L, 3)));
    // A failed add has a negative slot and must not be noted, or the instance would hold a pair
    // that names no modifier.
    cAbilityInstanceData* instance = slot >= 0 ? CallingInstance(L) : nullptr;
    if (instance)
    {
        // With no free pair the modifier is still applied and its slot still returned, but the
        // instance does not track it.
        const int32_t pair = instance->FindFreeAppliedModifierSlot();
        if (pair >= 0)
            instance->mApplied[pair] = {slot, object->mHandle};
    }
    lua_pushinteger(L, slot);
    return 1;
}

int RemoveAttributeModifier(lua_State* L)
{
    cGameObject* object = nullptr;
    cAttributeData* attributes = AttributesArgument(L, 1, &object);
    if (!attributes)
        return 0;
    const int32_t slot = LuaToInt32(L, 2);
    Gameplay::RemoveAttributeModifier(*attributes, uint32_t(slot));
    // The note is cleared along with the modifier, so the instance does not keep a slot that is no
    // longer its own. Only the calling thread's instance is searched.
    if (cAbilityInstanceData* instance = CallingInstance(L))
        instance->ClearAppliedModifierSlot(object->mHandle, slot);
    return 0;
}

int GetAttributeValue(lua_State* L)
{
    cAttributeData* attributes = AttributesArgument(L, 1);
    const int32_t index = LuaToInt32(L, 2);
    // The sign is tested before the conversion to unsigned. An index of -1, one past the last
    // attribute, or missing attributes all read 0.
    lua_pushnumber(L, attributes && index >= 0 && uint32_t(index) < cAttributeData::kAttributeCount
                       ? Gameplay::GetAttributeValue(*attributes, uint32_t(index)) : 0.0f);
    return 1;
}

int CreateAttributeSnapshot_FromObject(lua_State* L)
{
    const cGameObject* object = GetObjectFromArgument(L, 1);
    // Without an object the script gets no result at all, whereas a snapshot that could not be
    // made gives the null handle.
    if (!object)
        return 0;
    const cAttributeSnapshot* snapshot = Gameplay::TakeAttributeSnapshot(*object, 0);
    lua_pushlightuserdata(L, HandleToLua(snapshot ? snapshot->mHandle : 0));
    return 1;
}

int CreateAttributeSnapshot_FromSnapshot(lua_State* L)
{
    const cAttributeSnapshot* source = Gameplay::FindAttributeSnapshot(GetHandleFromArgument(L, 1));
    if (!source)
        return 0;
    // The copy has its own handle, so the script has two snapshots to remove.
    const cAttributeSnapshot* copy = Gameplay::CopyAttributeSnapshot(*source);
    lua_pushlightuserdata(L, HandleToLua(copy ? copy->mHandle : 0));
    return 1;
}

int RemoveAttributeSnapshot(lua_State* L)
{
    Gameplay::RemoveAttributeSnapshot(GetHandleFromArgument(L, 1));
    return 0;
}

const cLuaNamespaceEntry kEntries[] = {
    {"AddAttributeModifier", &AddAttributeModifier},
    {"RemoveAttributeModifier", &RemoveAttributeModifier},
    {"GetAttributeValue", &GetAttributeValue},
    {"CreateAttributeSnapshot_FromObject", &CreateAttributeSnapshot_FromObject},
    {"CreateAttributeSnapshot_FromSnapshot", &CreateAttributeSnapshot_FromSnapshot},
    {"RemoveAttributeSnapshot", &RemoveAttributeSnapshot},
};

} // namespace

const cLuaNamespaceEntry* AttributeEntries(uint32_t* count)
{
    if (count)
        *count = uint32_t(std::size(kEntries));
    return kEntries;
}

void AddAttributeNamespace()
{
    uint32_t count = 0;
    const cLuaNamespaceEntry* entries = AttributeEntries(&count);
    AddSimulatorNamespace(kAttributeNamespace, entries, count);
}
