/*
 * Lets scripts find, count, spawn and remove game objects, and create trigger volumes with Lua
 * functions as handlers. The bindings reach the object manager, the game world and the component
 * pools through the current simulator, and answer with handles, counts or tables of ids. Walks
 * over objects share ForEachObject, the three radius queries share RadiusQuery, and spawning goes
 * through Spawn. Handler functions are held as registry references, which belong to the volume
 * once it exists and must be released here if it was not created.
 */
#include "lua/bindings/ObjectManagerBindings.h"

#include "lua/LuaBindings.h"
#include "lua/LuaObjectArguments.h"
#include "lua/LuaThreadBase.h"
#include "lua/bindings/LuaVectorArguments.h"

#include "data/descriptors/tables/ObjectRecords.h"
#include "gameplay/rules/GameWorld.h"
#include "gameplay/rules/ObjectManager.h"
#include "gameplay/rules/Spawning.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/core/maths/Vector.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/components/InteractableData.h"
#include "simulator/components/TriggerVolume.h"
#include "simulator/core/Attachments.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"

extern "C" {
#include <lua.h>
}

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr float kUp[3] = {0.0f, 0.0f, 1.0f};
// Category filter that both the radius query and the line query pass to the game world.
constexpr uint32_t kDefaultCategoryMask = 0x0F1A;
constexpr uint32_t kAttachmentTriggerVolume = 1;

// Null without a current simulator, so callers test the result or go through ForEachObject, which
// does.
Gameplay::IObjectManager* Manager()
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    return simulator ? simulator->GetOwner() : nullptr;
}

float Num(lua_State* L, int index)
{
    return float(lua_tonumber(L, index));
}

// An object without a noun gets id 0, the value the create bindings treat as no asset.
uint32_t AssetIdOf(const cGameObject& object)
{
    return object.mNoun ? object.mNoun->mId : 0u;
}

// Builds a Lua array, whose indexes start at 1, so ids[0] lands at index 1. An empty list gives an
// empty table rather than nil.
int PushIds(lua_State* L, const std::vector<uint32_t>& ids)
{
    lua_createtable(L, int(ids.size()), 0);
    for (size_t i = 0; i < ids.size(); ++i)
    {
        lua_pushlightuserdata(L, HandleToLua(ids[i]));
        // Pops the pushed handle and stores it; -2 is the table, just below the handle on the
        // stack.
        lua_rawseti(L, -2, int(i + 1));
    }
    return 1;
}

// A table of ids, or one id (a list of one).
std::vector<uint32_t> ReadIdList(lua_State* L, int index)
{
    std::vector<uint32_t> list;
    // A single id is kept even when it is 0, so the list then has one entry and still filters.
    // ReadRadiusFilter handles 0 differently.
    if (lua_istable(L, index))
        ReadHandleList(L, index, list);
    else
        list.push_back(GetHandleFromArgument(L, index));
    return list;
}

bool Listed(const std::vector<uint32_t>& list, uint32_t id)
{
    return std::find(list.begin(), list.end(), id) != list.end();
}

// A signed decimal 64-bit id from a string argument; 0 for anything else.
uint64_t ReadObjectId(lua_State* L, int index)
{
    // Tests the exact type, because lua_tolstring would also accept a number, and a Lua number
    // held as a double loses exact integers beyond 2^53.
    if (lua_type(L, index) != LUA_TSTRING)
        return 0;
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    int64_t value = 0;
    // value keeps its 0 when the text does not start with a number or the number is out of range.
    // Parsing stops at the first character that does not fit, so "12ab" gives 12, and "-1" becomes
    // the largest unsigned value.
    std::from_chars(text, text + length, value, 10);
    return uint64_t(value);
}

// The object in the first used slot at or after index (below 0 counts as 0); index is left one
// past it, or -1 when none is left.
cGameObject* ObjectAtOrAfter(Gameplay::IObjectManager& manager, int32_t& index)
{
    // The clamp makes a negative index start over from slot 0, so a script walking the slots has
    // to stop when it receives -1.
    index = std::max(index, 0);
    return manager.NextObject(index);
}

// Every live object in slot order.
template <class Visit> void ForEachObject(Visit visit)
{
    Gameplay::IObjectManager* manager = Manager();
    if (!manager)
        return;
    // NextObject moves index past the object before visit runs, so a visitor can destroy the
    // object it is given, as RemoveAllObjects does. A visitor returns false to end the walk early.
    int32_t index = manager->FirstIndex();
    while (cGameObject* object = manager->NextObject(index))
    {
        if (!visit(*object))
            return;
        // A negative index means that was the last object; it must not be passed to NextObject
        // again.
        if (index < 0)
            return;
    }
}

int IsValidObject(lua_State* L)
{
    lua_pushboolean(L, GetObjectFromArgument(L, 1) != nullptr);
    return 1;
}

int GetNumGameObjects(lua_State* L)
{
    int32_t count = 0;
    // The comma expression counts the object and then returns true, which keeps the walk going.
    ForEachObject([&](cGameObject&) { return ++count, true; });
    lua_pushinteger(L, count);
    return 1;
}

int GetFirstObjectIndex(lua_State* L)
{
    // Always 0, whether or not that slot is used: the other index bindings skip forward to a used
    // slot themselves.
    lua_pushinteger(L, 0);
    return 1;
}

int GetNextObjectIndex(lua_State* L)
{
    int32_t index = LuaToInt32(L, 1);
    Gameplay::IObjectManager* manager = Manager();
    // Gives the index after the object found, not the object's own. With slots 2 and 5 in use,
    // index 0 finds slot 2 and answers 3, and index 3 then finds slot 5.
    if (!manager || !ObjectAtOrAfter(*manager, index))
        index = -1;
    lua_pushinteger(L, index);
    return 1;
}

int GetObjectIdByIndex(lua_State* L)
{
    int32_t index = LuaToInt32(L, 1);
    Gameplay::IObjectManager* manager = Manager();
    // Finds the object at or after the index, so with slots 2 and 5 in use the indexes 3, 4 and 5
    // all name the object in slot 5. The handle is 0 when there is none.
    const cGameObject* object = manager ? ObjectAtOrAfter(*manager, index) : nullptr;
    return PushHandle(L, object ? object->mHandle : 0u);
}

cGameObject* Spawn(uint32_t assetId, uint64_t objectId, float scale, const OV::cOVVector3& position,
                   const float orientation[4])
{
    // SpawnGameObject needs the concrete manager, so the cast has to be checked; it gives null for
    // a missing manager as well as for another kind.
    auto* manager = dynamic_cast<Gameplay::cObjectManager*>(Manager());
    OV::cAsset* noun = assetId != 0 ? OV::AssetCatalog::FindAsset(assetId) : nullptr;
    if (!manager || !noun)
        return nullptr;
    const float place[3] = {position.x, position.y, position.z};
    // A scale of 0 stands for not given and is passed as null. Otherwise the pointer refers to
    // this function's own parameter, which lives until the call returns.
    return Gameplay::SpawnGameObject(*manager, noun, objectId, scale != 0.0f ? &scale : nullptr, place, orientation,
                                     nullptr);
}

int CreateObject(lua_State* L)
{
    const int n = lua_gettop(L);
    // The asset only as a light userdata: a number names no asset here.
    const uint32_t assetId = lua_type(L, 1) == LUA_TLIGHTUSERDATA ? HandleFromLua(lua_touserdata(L, 1)) : 0u;
    const OV::cOVVector3 position = ReadVector3Arguments(L, 2);
    float orientation[4];
    float scale;
    uint64_t objectId = 0;
    // The argument count picks the layout. Below ten: asset, position, angle about the world up in
    // radians, scale. From ten on: asset, position, quaternion in 5 to 8, scale in 9 and object id
    // in 11.
    if (n < 10)
    {
        // An angle of pi / 2 gives the quaternion (0, 0, 0.7071, 0.7071); without argument 5 the
        // result is no rotation.
        const float half = (n >= 5 ? Num(L, 5) : 0.0f) * 0.5f;
        const float s = std::sin(half);
        orientation[0] = kUp[0] * s, orientation[1] = kUp[1] * s, orientation[2] = kUp[2] * s;
        orientation[3] = std::cos(half);
        scale = n >= 6 ? Num(L, 6) : 0.0f;
    }
    else
    {
        for (int i = 0; i < 4; ++i)
            orientation[i] = Num(L, 5 + i);
        scale = Num(L, 9);
        objectId = ReadObjectId(L, 11);
    }
    const cGameObject* object = assetId != 0 ? Spawn(assetId, objectId, scale, position, orientation) : nullptr;
    return PushHandle(L, object ? object->mHandle : 0u);
}

// The rotation that looks along facing with the world up; no turn for a facing without a
// horizontal part, which has no such rotation.
void LookAlong(const float facing[3], float out[4])
{
    float side[3];
    Vector3Cross(side, facing, kUp);
    // Written as a negated comparison so that a NaN facing also takes this branch, which an
    // ordinary <= 0 test would miss.
    if (!(Vector3Dot(side, side) > 0.0f))
    {
        out[0] = out[1] = out[2] = 0.0f;
        out[3] = 1.0f;
        return;
    }
    QuaternionFromLookAt(out, facing, kUp);
}

int CreateCreature(lua_State* L)
{
    const int n = lua_gettop(L);
    const uint32_t assetId = lua_type(L, 1) == LUA_TLIGHTUSERDATA ? HandleFromLua(lua_touserdata(L, 1)) : 0u;
    const uint64_t objectId = ReadObjectId(L, 2);
    const OV::cOVVector3 position = ReadVector3Arguments(L, 3);
    const float scale = n > 5 ? Num(L, 6) : 0.0f;
    // The facing counts as given from argument 7 on, and its three parts are then read together,
    // with missing ones as 0. Otherwise the creature faces along +x.
    const float facing[3] = {n > 6 ? Num(L, 7) : 1.0f, n > 6 ? Num(L, 8) : 0.0f, n > 6 ? Num(L, 9) : 0.0f};
    float orientation[4];
    LookAlong(facing, orientation);
    cGameObject* object = assetId != 0 ? Spawn(assetId, objectId, scale, position, orientation) : nullptr;
    // Hit points are set after the spawn, over whatever value it left, and only when argument 10
    // is present and the object has combatant data.
    if (object && n > 9 && object->mCombatantData)
        object->mCombatantData->mHitPoints = Num(L, 10);
    return PushHandle(L, object ? object->mHandle : 0u);
}

// Registry references of the handler arguments that are functions (0 for anything else).
struct cHandlers
{
    int32_t mRefs[3] = {0, 0, 0};
    // Takes references for three consecutive arguments starting at first. A slot that holds no
    // function keeps 0, so the handlers keep their places even when one in the middle is nil.
    cHandlers(lua_State* L, int first)
    {
        for (int i = 0; i < 3; ++i)
            if (lua_type(L, first + i) == LUA_TFUNCTION)
                GetLuaFunctionRef(first + i, L, mRefs[i]);
    }
    // Meant for the case where no volume was created. Once a volume holds the references,
    // destroying it releases them, so calling this as well would release them twice.
    void Release(lua_State* L)
    {
        for (int32_t& ref : mRefs)
            ReleaseLuaFunctionRef(ref, L);
    }
};

// Handle of the thread that made the call, which is handed to the new volume along with the
// handlers; 0 when the state has no thread base.
uint32_t CallingThread(lua_State* L)
{
    const cLuaThreadBase* base = GetLuaThreadBase(L);
    return base ? base->GetHandle() : 0u;
}

int AttachTriggerVolume(lua_State* L)
{
    cGameObject* object = GetObjectFromArgument(L, 1);
    // Returns before the handlers are read, so no reference has been taken yet that would need
    // releasing.
    if (!object)
        return PushHandle(L, 0);
    cHandlers handlers(L, 3);
    cTriggerVolume* volume =
        CreateTriggerVolumeSphere(object->mPosition, Num(L, 2), true, uint32_t(handlers.mRefs[0]),
                                  uint32_t(handlers.mRefs[1]), uint32_t(handlers.mRefs[2]), CallingThread(L));
    if (!volume)
    {
        handlers.Release(L);
        return PushHandle(L, 0);
    }
    // The script receives the attachment's handle, not the volume's, and DetachTriggerVolume
    // expects that same handle.
    const uint32_t attachment = CreateAttachment(object->mHandle, kAttachmentTriggerVolume, volume->mHandle, Transform());
    if (attachment == 0)
        DestroyTriggerVolume(volume->mHandle); // releases the references too
    return PushHandle(L, attachment);
}

int DetachTriggerVolume(lua_State* L)
{
    // The attachment's handle is argument 2; argument 1 is not read.
    const uint32_t handle = GetHandleFromArgument(L, 2);
    if (const cAttachment* attachment = FindAttachment(handle))
    {
        // The volume's handle comes from the attachment record, so it has to be read before that
        // record is destroyed. An unknown handle changes nothing.
        DestroyTriggerVolume(attachment->mAttached);
        DestroyAttachment(handle);
    }
    return 0;
}

int CreateTriggerVolumeLua(lua_State* L)
{
    // The centre is in arguments 1 to 3, the radius in 4 and the handlers in 5 to 7. Unlike
    // AttachTriggerVolume, this returns the volume's own handle.
    cHandlers handlers(L, 5);
    cTriggerVolume* volume =
        CreateTriggerVolumeSphere(ReadVector3Arguments(L, 1), Num(L, 4), false, uint32_t(handlers.mRefs[0]),
                                  uint32_t(handlers.mRefs[1]), uint32_t(handlers.mRefs[2]), CallingThread(L));
    if (!volume)
        handlers.Release(L);
    return PushHandle(L, volume ? volume->mHandle : 0u);
}

int CreateTriggerVolumeBoxLua(lua_State* L)
{
    // Centre in 1 to 3, extents in 4 to 6, facing in 7 to 9, handlers in 10 to 12. A missing
    // facing reads as zeros, which LookAlong turns into no rotation.
    const OV::cOVVector3 extents = lua_gettop(L) >= 4 ? ReadVector3Arguments(L, 4) : OV::cOVVector3{0.0f, 0.0f, 0.0f};
    const float facing[3] = {Num(L, 7), Num(L, 8), Num(L, 9)};
    float q[4];
    LookAlong(facing, q);
    cHandlers handlers(L, 10);
    cTriggerVolume* volume =
        ::CreateTriggerVolumeBox(ReadVector3Arguments(L, 1), {q[0], q[1], q[2], q[3]}, extents, uint32_t(handlers.mRefs[0]),
                               uint32_t(handlers.mRefs[1]), uint32_t(handlers.mRefs[2]), CallingThread(L));
    // The references are still owned here when no volume took them over.
    if (!volume)
        handlers.Release(L);
    return PushHandle(L, volume ? volume->mHandle : 0u);
}

int DestroyTriggerVolumeLua(lua_State* L)
{
    DestroyTriggerVolume(GetHandleFromArgument(L, 1));
    return 0;
}

int RemoveObjectByIndex(lua_State* L)
{
    int32_t index = LuaToInt32(L, 1);
    Gameplay::IObjectManager* manager = Manager();
    // Removes the first object at or after the index, so the index of an empty slot removes the
    // next object along.
    if (const cGameObject* object = manager ? ObjectAtOrAfter(*manager, index) : nullptr)
        manager->DestroyObject(object->mHandle);
    return 0;
}

int RemoveObjectById(lua_State* L)
{
    cGameObject* object = GetObjectFromArgument(L, 1);
    if (object)
        Manager()->DestroyObject(object->mHandle);
    return 0;
}

int RemoveAllObjects(lua_State*)
{
    Gameplay::IObjectManager* manager = Manager();
    // ForEachObject visits nothing when there is no manager, so the captured pointer is not used
    // while null.
    ForEachObject([&](cGameObject& object) { return manager->DestroyObject(object.mHandle), true; });
    return 0;
}

int GetObjectsOfType(lua_State* L)
{
    // Argument 1 is one asset id or a table of them; an object matches if its asset is any of
    // these.
    const std::vector<uint32_t> assets = ReadIdList(L, 1);
    std::vector<uint32_t> found;
    ForEachObject([&](cGameObject& object) {
        if (Listed(assets, AssetIdOf(object)))
            found.push_back(object.mHandle);
        // Ends the walk once the limit is reached, so a full result holds the matches from the
        // lowest slots.
        return found.size() < kObjectsOfTypeLimit;
    });
    return PushIds(L, found);
}

int GetObjectsOfOwner(lua_State* L)
{
    const cGameObject* owner = GetObjectFromArgument(L, 1);
    // A missing owner returns no value at all, which a script sees as nil, while an owner without
    // objects gives an empty table.
    if (!owner)
        return 0;
    const uint32_t handle = owner->mHandle;
    std::vector<uint32_t> found;
    ForEachObject([&](cGameObject& object) {
        if (object.mOwnerID == handle)
            found.push_back(object.mHandle);
        return found.size() < kObjectsOfTypeLimit;
    });
    return PushIds(L, found);
}

int RemoveObjectsOfType(lua_State* L)
{
    // Takes a single asset id, not a table, and walks all the objects without a limit.
    const uint32_t asset = GetHandleFromArgument(L, 1);
    Gameplay::IObjectManager* manager = Manager();
    ForEachObject([&](cGameObject& object) {
        if (AssetIdOf(object) == asset)
            manager->DestroyObject(object.mHandle);
        return true;
    });
    return 0;
}

// The filter of the radius queries: none, a table, or one id where 0 is none.
bool ReadRadiusFilter(lua_State* L, std::vector<uint32_t>& list)
{
    if (lua_gettop(L) < 5)
        return false;
    // A table always filters, even an empty one, which then lets nothing through. The line query
    // differs: there an empty list lets everything through.
    if (lua_istable(L, 5))
    {
        ReadHandleList(L, 5, list);
        return true;
    }
    const uint32_t single = GetHandleFromArgument(L, 5);
    if (single == 0)
        return false;
    list.push_back(single);
    return true;
}

int RadiusQuery(lua_State* L, int order) // 0 as found, 1 nearest first, -1 furthest first
{
    std::vector<uint32_t> filter;
    const bool filtered = ReadRadiusFilter(L, filter);
    const float centre[3] = {Num(L, 1), Num(L, 2), Num(L, 3)};
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    Gameplay::IGameWorld* world = simulator ? simulator->GetGameWorld() : nullptr;
    uint32_t buffer[kObjectQueryLimit];
    // The count is held to the buffer's size, so the loop below cannot read past its end. Without
    // a world it is 0, which also keeps simulator from being used while null.
    const uint32_t count =
        world ? std::min(world->GetObjectsInRadius(centre, Num(L, 4), buffer, kObjectQueryLimit, 0, kDefaultCategoryMask),
                         kObjectQueryLimit)
              : 0u;
    std::vector<std::pair<float, const cGameObject*>> objects;
    for (uint32_t i = 0; i < count; ++i)
    {
        // The query answers with ids, and those that no longer name an object are dropped.
        const cGameObject* object = simulator->FindObject(buffer[i]);
        if (!object)
            continue;
        const float d[3] = {object->mPosition.x - centre[0], object->mPosition.y - centre[1],
                            object->mPosition.z - centre[2]};
        // Squared distances sort in the same order as real ones and save the root: an offset of
        // (3, 4, 0) is stored as 25.
        objects.emplace_back(Vector3Dot(d, d), object);
    }
    // The stable sort keeps objects at equal distance in the order the query found them.
    if (order > 0)
        std::stable_sort(objects.begin(), objects.end(), [](auto& a, auto& b) { return a.first < b.first; });
    else if (order < 0)
        std::stable_sort(objects.begin(), objects.end(), [](auto& a, auto& b) { return a.first > b.first; });
    std::vector<uint32_t> found;
    // The filter runs after the query, so objects of other assets also use up places in the
    // limited buffer.
    for (const auto& [distance, object] : objects)
        if (!filtered || Listed(filter, AssetIdOf(*object)))
            found.push_back(object->mHandle);
    return PushIds(L, found);
}

int GetObjectsInRadius(lua_State* L)
{
    return RadiusQuery(L, 0);
}

int GetObjectsInRadiusNearestFirst(lua_State* L)
{
    return RadiusQuery(L, 1);
}

int GetObjectsInRadiusFurthestFirst(lua_State* L)
{
    return RadiusQuery(L, -1);
}

int GetObjectsAlongLine(lua_State* L)
{
    const int n = lua_gettop(L);
    const float start[3] = {Num(L, 1), Num(L, 2), Num(L, 3)};
    const float end[3] = {Num(L, 4), Num(L, 5), Num(L, 6)};
    // Argument 7, the radius, is not used by the world's line query.
    std::vector<uint32_t> filter;
    if (n > 7)
        filter = ReadIdList(L, 8);
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    // The line query is called on the concrete world class, so the cast is checked; another kind
    // of world gives an empty table.
    auto* world = simulator ? dynamic_cast<Gameplay::cGameWorld*>(simulator->GetGameWorld()) : nullptr;
    uint32_t buffer[kObjectQueryLimit];
    const uint32_t count =
        world ? std::min(world->GetObjectsAlongLine(start, end, buffer, kObjectQueryLimit, kDefaultCategoryMask),
                         kObjectQueryLimit)
              : 0u;
    std::vector<uint32_t> found;
    for (uint32_t i = 0; i < count; ++i)
    {
        const cGameObject* object = simulator->FindObject(buffer[i]);
        // An empty filter, whether absent or an empty table, accepts all objects found.
        if (object && (filter.empty() || Listed(filter, AssetIdOf(*object))))
            found.push_back(object->mHandle);
    }
    return PushIds(L, found);
}

// Each interactable record's owning object, in pool order.
template <class Visit> void ForEachInteractable(Visit visit)
{
    // Walks the pool's records with the same kind of index as ForEachObject. The visitor is given
    // null when a record's owner cannot be found, so it has to test for that.
    cComponentPool* pool = OV::InteractableComponent::GetPool();
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    if (!pool || !simulator)
        return;
    int32_t index = 0;
    while (const void* record = pool->Next(index))
    {
        visit(simulator->FindObject(static_cast<const OV::cInteractableData*>(record)->mOwner));
        if (index < 0)
            return;
    }
}

int GetNumInteractableObjects(lua_State* L)
{
    const bool filtered = lua_gettop(L) >= 1;
    const uint32_t wanted = filtered ? GetHandleFromArgument(L, 1) : 0u;
    int32_t count = 0;
    ForEachInteractable([&](const cGameObject* owner) {
        // Without an argument all records count, even those with no owner found. With one, the
        // owner must exist and have the wanted interaction id.
        if (!filtered || (owner && OV::GetInteractionId(*owner) == wanted))
            ++count;
    });
    lua_pushinteger(L, count);
    return 1;
}

int GetInteractableObjects(lua_State* L)
{
    std::vector<uint32_t> filter;
    if (lua_gettop(L) >= 1)
        filter = ReadIdList(L, 1);
    std::vector<uint32_t> found;
    ForEachInteractable([&](const cGameObject* owner) {
        // The visitor cannot stop the walk, so once the list is full it ignores the remaining
        // records.
        if (found.size() >= kObjectQueryLimit)
            return;
        // Without a filter, a record whose owner is not found still takes a place in the list, as
        // id 0.
        if (filter.empty() || (owner && Listed(filter, OV::GetInteractionId(*owner))))
            found.push_back(owner ? owner->mHandle : 0u);
    });
    return PushIds(L, found);
}

// Script names on the left, functions on the right. DestroyTriggerVolumeLua and
// CreateTriggerVolumeBoxLua carry a suffix only in C++, because the plain names belong to the
// functions they call.
const cLuaNamespaceEntry kEntries[] = {
    {"IsValidObject", &IsValidObject},
    {"GetNumGameObjects", &GetNumGameObjects},
    {"GetFirstObjectIndex", &GetFirstObjectIndex},
    {"GetNextObjectIndex", &GetNextObjectIndex},
    {"GetObjectIdByIndex", &GetObjectIdByIndex},
    {"CreateObject", &CreateObject},
    {"CreateCreature", &CreateCreature},
    {"AttachTriggerVolume", &AttachTriggerVolume},
    {"DetachTriggerVolume", &DetachTriggerVolume},
    {"CreateTriggerVolume", &CreateTriggerVolumeLua},
    {"CreateTriggerVolumeBox", &CreateTriggerVolumeBoxLua},
    {"DestroyTriggerVolume", &DestroyTriggerVolumeLua},
    {"RemoveObjectByIndex", &RemoveObjectByIndex},
    {"RemoveObjectById", &RemoveObjectById},
    {"RemoveAllObjects", &RemoveAllObjects},
    {"GetObjectsOfType", &GetObjectsOfType},
    {"GetObjectsOfOwner", &GetObjectsOfOwner},
    {"RemoveObjectsOfType", &RemoveObjectsOfType},
    {"GetObjectsInRadius", &GetObjectsInRadius},
    {"GetObjectsInRadius_SortedByDistance", &GetObjectsInRadiusNearestFirst},
    {"GetObjectsInRadius_SortedByFurthestDistance", &GetObjectsInRadiusFurthestFirst},
    {"GetObjectsAlongLine", &GetObjectsAlongLine},
    {"GetNumInteractableObjects", &GetNumInteractableObjects},
    {"GetInteractableObjects", &GetInteractableObjects},
};

} // namespace

void AddObjectManagerNamespace()
{
    // The count is worked out from the array, so adding an entry above is enough to register it.
    AddSimulatorNamespace("nObjectManager", kEntries, uint32_t(sizeof kEntries / sizeof kEntries[0]));
}
