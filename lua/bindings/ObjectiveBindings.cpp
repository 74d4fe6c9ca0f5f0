/*
 * Carries values both ways between Lua scripts and the objective system. The accessors first
 * resolve their target, either the instance named by the calling thread's context or the event
 * named by a handle argument. They then read or write one raw 32-bit word, which the integer,
 * float and id variants merely convert differently. In the other direction, cLuaObjectiveScripts
 * turns a call from the objective system into a Lua call and passes the instance's handle as
 * context, which is how accessors used inside that call find the instance.
 */
#include "lua/bindings/ObjectiveBindings.h"

#include "lua/LuaScriptSystem.h"
#include "lua/LuaSystem.h"
#include "lua/LuaThread.h"
#include "lua/LuaThreadBase.h"
#include "lua/bindings/DefinitionRegistration.h"

#include "simulator/components/ObjectiveInstances.h"
#include "simulator/components/ServerParts.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/TrundleSystems.h"
#include "simulator/globaldata/TarnGlobalData.h"

extern "C" {
#include <lua.h>
}

#include <cstring>
#include <iterator>

namespace {

using OV::cObjectiveEvent;
using OV::cObjectiveInstanceData;

// Null while no simulator systems are current, so callers test the result before a lookup.
cComponentDataStorage* Storage()
{
    cTrundleSystems* systems = cTrundleSystems::GetCurrent();
    return systems ? systems->mComponentStorage : nullptr;
}

// The objective instance the calling thread runs (the top of its context stack), or null.
cObjectiveInstanceData* ContextInstance(lua_State* L)
{
    const cLuaThreadBase* base = GetLuaThreadBase(L);
    const cComponentDataStorage* storage = Storage();
    const uint32_t handle = base ? base->GetContext() : 0;
    // Handle 0 means no context, so the pool is fetched only for a nonzero handle; the pool itself
    // may be missing too.
    cComponentPool* pool = storage && handle ? cComponentPool::In(*storage, cObjectiveInstanceData::kTypeId) : nullptr;
    return pool ? static_cast<cObjectiveInstanceData*>(pool->Find(handle)) : nullptr;
}

// The handle is resolved anew on each call, so a script holds an id and never a pointer. Handle 0
// gives null without a search.
cObjectiveEvent* EventArgument(lua_State* L, int index)
{
    const cComponentDataStorage* storage = Storage();
    const uint32_t handle = GetHandleFromArgument(L, index);
    return storage && handle ? cObjectiveEvent::Find(*storage, handle) : nullptr;
}

// Copies the bit pattern instead of converting the value: 1.0 becomes 0x3F800000, which the
// integer getters would show as 1065353216.
uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Inverse of FloatBits. The word 0 is 0.0, so ReadGrid's fallback also reads as zero in the float
// getter.
float BitsFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The group and slot arguments as the grid takes them: a negative number is out of range.
uint32_t GridIndex(lua_State* L, int index)
{
    // The cast turns -1 into 4294967295, far above group 255 and the slot numbers.
    return uint32_t(LuaToInt32(L, index));
}

// Shared tail of the three grid setters. Arguments 1 and 2 pick group and slot, the caller has
// already turned argument 3 into bits, and argument 4 is a flag handed on to SetIntData, false
// when the script leaves it out.
void StoreGrid(lua_State* L, uint32_t bits)
{
    if (cObjectiveInstanceData* instance = ContextInstance(L))
        cObjectiveInstanceData::SetIntData(*instance, GridIndex(L, 1), GridIndex(L, 2), int32_t(bits),
                                           lua_toboolean(L, 4) != 0);
}

// The grid word, 0 without an instance or for a group or slot out of range.
uint32_t ReadGrid(lua_State* L)
{
    const cObjectiveInstanceData* instance = ContextInstance(L);
    return instance ? uint32_t(cObjectiveInstanceData::GetIntData(*instance, GridIndex(L, 1), GridIndex(L, 2))) : 0;
}

int RegisterObjective(lua_State* L) { return RegisterDefinitionFromLua(L, &OV::RegisterObjective); }

int SetObjectiveIntData(lua_State* L)
{
    StoreGrid(L, uint32_t(LuaToInt32(L, 3)));
    return 0;
}

int GetObjectiveIntData(lua_State* L)
{
    // The cast through int32_t restores the sign: the word 0xFFFFFFFF reaches Lua as -1, not
    // 4294967295.
    lua_pushinteger(L, lua_Integer(int32_t(ReadGrid(L))));
    return 1;
}

int SetObjectiveFloatData(lua_State* L)
{
    StoreGrid(L, FloatBits(float(lua_tonumber(L, 3))));
    return 0;
}

int GetObjectiveFloatData(lua_State* L)
{
    lua_pushnumber(L, BitsFloat(ReadGrid(L)));
    return 1;
}

int SetObjectiveGUIDData(lua_State* L)
{
    StoreGrid(L, GetHandleFromArgument(L, 3));
    return 0;
}

int GetObjectiveGUIDData(lua_State* L)
{
    lua_pushlightuserdata(L, HandleToLua(ReadGrid(L)));
    return 1;
}

// The script receives only the handle and has to keep it, since these bindings free an event only
// through DestroyObjectiveEvent.
int CreateObjectiveEvent(lua_State* L)
{
    cComponentDataStorage* storage = Storage();
    const cObjectiveEvent* event =
        storage ? cObjectiveEvent::Create(*storage, uint32_t(LuaToInt32(L, 1))) : nullptr;
    lua_pushlightuserdata(L, HandleToLua(event ? event->mHandle : 0));
    return 1;
}

// Sends the words as they stand now, so a script fills them first. Without an event or an
// objective manager nothing is sent.
int SendObjectiveEvent(lua_State* L)
{
    const cObjectiveEvent* event = EventArgument(L, 1);
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    OV::ObjectiveManager* manager = simulator ? simulator->GetObjectiveManager() : nullptr;
    if (event && manager)
        manager->SendEvent(*event);
    return 0;
}

int DestroyObjectiveEvent(lua_State* L)
{
    cComponentDataStorage* storage = Storage();
    // The handle is resolved before Free, so the null id or an id that no longer names an event is
    // ignored.
    if (storage && EventArgument(L, 1))
        cObjectiveEvent::Free(*storage, GetHandleFromArgument(L, 1));
    return 0;
}

// The event's data word at the index argument (2), or null for a missing event or an index
// outside 0..7 (negative ones included).
uint32_t* EventWord(lua_State* L)
{
    cObjectiveEvent* event = EventArgument(L, 1);
    const int32_t index = LuaToInt32(L, 2);
    // The upper bound is the event's own capacity, not a constant kept here.
    if (!event || index < 0 || uint32_t(index) >= event->mParameterCapacity)
        return nullptr;
    return &event->mParameters[index];
}

int SetObjectiveEventIntData(lua_State* L)
{
    if (uint32_t* word = EventWord(L))
        *word = uint32_t(LuaToInt32(L, 3));
    return 0;
}

// A missing event or a bad index answers 0, which a script cannot tell from a stored 0.
int GetObjectiveEventIntData(lua_State* L)
{
    const uint32_t* word = EventWord(L);
    lua_pushinteger(L, word ? lua_Integer(int32_t(*word)) : 0);
    return 1;
}

int SetObjectiveEventFloatData(lua_State* L)
{
    if (uint32_t* word = EventWord(L))
        *word = FloatBits(float(lua_tonumber(L, 3)));
    return 0;
}

int GetObjectiveEventFloatData(lua_State* L)
{
    const uint32_t* word = EventWord(L);
    lua_pushnumber(L, word ? BitsFloat(*word) : 0.0f);
    return 1;
}

int SetObjectiveEventGUIDData(lua_State* L)
{
    if (uint32_t* word = EventWord(L))
        *word = GetHandleFromArgument(L, 3);
    return 0;
}

int GetObjectiveEventGUIDData(lua_State* L)
{
    const uint32_t* word = EventWord(L);
    lua_pushlightuserdata(L, HandleToLua(word ? *word : 0));
    return 1;
}

// Script names paired with their handlers. The array has static storage, so the pointer
// ObjectiveEntries returns stays valid for the whole run. A new binding needs only a row, as the
// count is taken from the array's size.
const cLuaNamespaceEntry kEntries[] = {
    {"RegisterObjective", &RegisterObjective},
    {"SetObjectiveIntData", &SetObjectiveIntData},
    {"GetObjectiveIntData", &GetObjectiveIntData},
    {"SetObjectiveFloatData", &SetObjectiveFloatData},
    {"GetObjectiveFloatData", &GetObjectiveFloatData},
    {"SetObjectiveGUIDData", &SetObjectiveGUIDData},
    {"GetObjectiveGUIDData", &GetObjectiveGUIDData},
    {"CreateObjectiveEvent", &CreateObjectiveEvent},
    {"SendObjectiveEvent", &SendObjectiveEvent},
    {"DestroyObjectiveEvent", &DestroyObjectiveEvent},
    {"SetObjectiveEventIntData", &SetObjectiveEventIntData},
    {"GetObjectiveEventIntData", &GetObjectiveEventIntData},
    {"SetObjectiveEventFloatData", &SetObjectiveEventFloatData},
    {"GetObjectiveEventFloatData", &GetObjectiveEventFloatData},
    {"SetObjectiveEventGUIDData", &SetObjectiveEventGUIDData},
    {"GetObjectiveEventGUIDData", &GetObjectiveEventGUIDData},
};

} // namespace

// A null count is allowed, for a caller that wants only the table.
const cLuaNamespaceEntry* ObjectiveEntries(uint32_t* count)
{
    if (count)
        *count = uint32_t(std::size(kEntries));
    return kEntries;
}

void AddObjectiveNamespace()
{
    uint32_t count = 0;
    const cLuaNamespaceEntry* entries = ObjectiveEntries(&count);
    AddSimulatorNamespace(kObjectiveNamespace, entries, count);
}

// The object is static because only its address is handed over. It is built without a system, so
// it works with whichever Lua system is current at each call, and installing again passes the same
// object.
void InstallObjectiveScripts()
{
    static cLuaObjectiveScripts scripts;
    OV::SetServerObjectiveScripts(&scripts);
}

cLuaSystem* cLuaObjectiveScripts::System() const
{
    return mSystem ? mSystem : CurrentLuaSystem();
}

// Thread 0 counts as absent without a search.
bool cLuaObjectiveScripts::ThreadExists(uint32_t thread)
{
    cLuaSystem* system = System();
    return system && thread && system->FindThread(thread);
}

// Converts the arguments, runs the table's entry on the thread and copies the integer answers
// back. On false, results still holds the caller's values.
bool cLuaObjectiveScripts::CallTableFunction(uint32_t thread, const char* tableName, int32_t key, void* instance,
                                             const OV::cScriptArgument* arguments, uint32_t argumentCount,
                                             OV::cScriptArgument* results, uint32_t resultCount)
{
    cLuaSystem* system = System();
    cLuaThread* record = system && thread ? system->FindThread(thread) : nullptr;
    if (!record || !tableName)
        return false;
    constexpr uint32_t kMostValues = 8;
    cLuaValue values[kMostValues];
    // The local arrays hold eight values. Further arguments are dropped without an error: of ten,
    // the first eight are passed.
    argumentCount = argumentCount < kMostValues ? argumentCount : kMostValues;
    for (uint32_t i = 0; i < argumentCount; ++i)
    {
        // Light userdata crosses as a pointer; the other kinds cross as the raw word read as a
        // signed integer.
        if (arguments[i].mKind == OV::kScriptArgLightUserData)
        {
            values[i].mKind = cLuaValue::kPointer;
            values[i].mPointer = HandleToLua(arguments[i].mValue);
        }
        else
        {
            values[i].mKind = cLuaValue::kInt;
            values[i].mInt = int32_t(arguments[i].mValue);
        }
    }
    // Each answer is preset from the caller's results, so those values are input as well as
    // output.
    cLuaValue answers[kMostValues];
    resultCount = resultCount < kMostValues ? resultCount : kMostValues;
    for (uint32_t i = 0; i < resultCount; ++i)
    {
        answers[i].mKind = cLuaValue::kInt;
        answers[i].mInt = int32_t(results[i].mValue);
    }
    // Every instance record starts with its handle: the context the accessors find it by.
    uint32_t context = 0;
    if (instance)
        std::memcpy(&context, instance, sizeof context);
    if (!record->CallFunctionByNumber(tableName, key, context, values, argumentCount, answers, resultCount))
        return false;
    // Only mValue is written back. The kinds, and results beyond the eighth, stay as they were.
    for (uint32_t i = 0; i < resultCount; ++i)
        results[i].mValue = uint32_t(answers[i].mInt);
    return true;
}
