/*
 * Answers script questions about what a game object is and passes script requests on to the
 * switch, door, loot and pickup rules. Each binding resolves its handle arguments afresh on the
 * call and keeps nothing between calls. A handle that finds nothing leads to a default value or to
 * no result, and no binding here raises an error of its own. Scripts reach the functions through
 * kEntries, which AddGameObjectIdentityNamespace registers under "nGameObject".
 */
#include "lua/bindings/GameObjectIdentityBindings.h"

#include "lua/LuaBindings.h"
#include "lua/LuaObjectArguments.h"
#include "lua/LuaThreadBase.h"

#include "data/descriptors/tables/LootComponent.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "gameplay/rules/LootDrops.h"
#include "gameplay/rules/Pickups.h"
#include "simulator/assets/Asset.h"
#include "simulator/components/Interactable.h"
#include "simulator/components/InteractableData.h"
#include "simulator/components/TriggerVolume.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/SimPlayer.h"

extern "C" {
#include <lua.h>
}

#include <cinttypes>
#include <cstdio>
#include <iterator>

namespace {

// Kept apart from 0, which GetType gives for an object that exists but has no asset.
constexpr uint32_t kNoType = 0xFFFFFFFFu;

int PushBoolean(lua_State* L, bool value)
{
    lua_pushboolean(L, value ? 1 : 0);
    return 1;
}

// Returns the number of Lua results, so a binding can end with "return PushBoolean(...)".
OV::cInteractableData* InteractableOf(const cGameObject* object)
{
    // Takes null so that a lookup result can be passed straight in; a null answer means either no
    // object or no such component.
    return object ? static_cast<OV::cInteractableData*>(object->mInteractableData) : nullptr;
}

const OV::cLootData* LootOf(const cGameObject* object)
{
    return object ? static_cast<const OV::cLootData*>(object->mLootData) : nullptr;
}

int GetType(lua_State* L)
{
    const cGameObject* object = GetObjectFromArgument(L, 1);
    if (!object)
        return PushHandle(L, kNoType);
    return PushHandle(L, object->mNoun ? object->mNoun->mId : 0);
}

int GetAssetID(lua_State* L)
{
    const cGameObject* object = GetObjectFromArgument(L, 1);
    // The largest 64-bit value, 18446744073709551615, has 20 digits, so 24 bytes hold it with its
    // terminator. Text is used because a double is exact only up to 2^53 and would merge large
    // ids.
    char text[24];
    std::snprintf(text, sizeof text, "%" PRIu64, object ? object->mObjectId : uint64_t(0));
    lua_pushstring(L, text);
    return 1;
}

int GetAssetNameWithType(lua_State* L)
{
    const cGameObject* object = GetObjectFromArgument(L, 1);
    if (!object || !object->mNoun)
        return 0;
    lua_pushstring(L, object->mNoun->mName.c_str());
    return 1;
}

int IsSameSpecies(lua_State* L)
{
    const cGameObject* a = GetObjectFromArgument(L, 1);
    const cGameObject* b = GetObjectFromArgument(L, 2);
    // Compares asset pointers, not ids. The test of a->mNoun keeps two objects without an asset
    // from counting as the same species.
    return PushBoolean(L, a && b && a->mNoun && a->mNoun == b->mNoun);
}

int CompareIDs(lua_State* L)
{
    const uint32_t a = GetHandleFromArgument(L, 1);
    const uint32_t b = GetHandleFromArgument(L, 2);
    // Compared rather than subtracted, because an unsigned difference wraps: 1 against 0xffffffff
    // must give -1, while 1 - 0xffffffff is 2. The handles are not resolved, so ones without an
    // object can be ordered too.
    lua_pushinteger(L, a > b ? 1 : a < b ? -1 : 0);
    return 1;
}

int PressSwitch(lua_State* L)
{
    if (lua_gettop(L) != 1)
        return 0;
    cGameObject* object = GetObjectFromArgument(L, 1);
    if (object && HasSwitchDef(object->mNoun))
        ::PressSwitch(*object);
    return 0;
}

int ToggleDoor(lua_State* L)
{
    if (lua_gettop(L) != 1)
        return 0;
    cGameObject* object = GetObjectFromArgument(L, 1);
    if (object && HasDoorDef(object->mNoun))
        ::ToggleDoor(*object);
    return 0;
}

int IncrementNumTimesUsed(lua_State* L)
{
    // Counts a use without asking whether one is left; a script asks that separately through
    // HasInteractableUsesLeft.
    if (OV::cInteractableData* data = InteractableOf(GetObjectFromArgument(L, 1)))
        ++data->mNumTimesUsed;
    return 0;
}

int HasInteractableUsesLeft(lua_State* L)
{
    const cGameObject* object = GetObjectFromArgument(L, 1);
    return PushBoolean(L, object && OV::CanInteract(*object));
}

int GetInteractibleUserData(lua_State* L)
{
    const OV::cInteractableData* data = InteractableOf(GetObjectFromArgument(L, 1));
    // A result of 0 can mean a stored 0, no interactable data or no object.
    lua_pushinteger(L, data ? data->mUserData : 0);
    return 1;
}

int DropStuffForObject(lua_State* L)
{
    cGameObject* object = GetObjectFromArgument(L, 1);
    if (!object)
        return 0;
    cGameObject* killer = GetObjectFromArgument(L, 2);
    // Without a third argument all 32 flag bits are set. An explicit nil still counts as an
    // argument for lua_gettop and is converted instead.
    const uint32_t flags = lua_gettop(L) >= 3 ? uint32_t(LuaToInt32(L, 3)) : 0xFFFFFFFFu;
    Gameplay::DropStuffForObject(*object, killer, flags, 0, false);
    return 0;
}

int UndeployPlayerObject(lua_State* L)
{
    const cGameObject* object = GetObjectFromArgument(L, 1);
    // The player index is used only once the object is known to be player controlled.
    if (!object || !object->mbPlayerControlled)
        return 0;
    if (cSimPlayer* player = cGameSimulator::FindCurrentPlayer(object->mPlayerIdx))
        player->UndeployCreature(object->mHandle);
    return 0;
}

int IsDNALoot(lua_State* L)
{
    const OV::cLootData* loot = LootOf(GetObjectFromArgument(L, 1));
    // Strictly above zero, so a loot record with no DNA amount answers false, just as an object
    // without loot data does.
    return PushBoolean(L, loot && loot->mDNAAmount > 0.0f);
}

int IsPartLoot(lua_State* L)
{
    const OV::cLootData* loot = LootOf(GetObjectFromArgument(L, 1));
    return PushBoolean(L, loot && loot->mLootItem_itemLevel > 0);
}

int DNAPickup(lua_State* L)
{
    cGameObject* loot = GetObjectFromArgument(L, 1);
    if (loot)
        Gameplay::CollectDNA(loot, GetObjectFromArgument(L, 2));
    return 0;
}

int MarkCantDropLoot(lua_State* L)
{
    // One way only: no binding in this table sets the mark back to true.
    if (cGameObject* object = GetObjectFromArgument(L, 1))
        object->mCanDropLoot = false;
    return 0;
}

int MarkNotWorthXP(lua_State* L)
{
    if (cGameObject* object = GetObjectFromArgument(L, 1))
        object->mWorthExperience = false;
    return 0;
}

int GetTriggerOwner(lua_State* L)
{
    // The argument stays a plain handle here, since volumes are found by FindTriggerVolume and not
    // through the object lookup.
    const cTriggerVolume* volume = FindTriggerVolume(GetHandleFromArgument(L, 1));
    return PushHandle(L, volume && volume->mOwner ? volume->mOwner->mHandle : 0);
}

// The strings are the names scripts call, so their spelling, "GetInteractibleUserData" included,
// must stay in step with the scripts.
const cLuaNamespaceEntry kEntries[] = {
    {"GetType", &GetType},
    {"GetAssetID", &GetAssetID},
    {"GetAssetNameWithType", &GetAssetNameWithType},
    {"IsSameSpecies", &IsSameSpecies},
    {"CompareIDs", &CompareIDs},
    {"PressSwitch", &PressSwitch},
    {"ToggleDoor", &ToggleDoor},
    {"IncrementNumTimesUsed", &IncrementNumTimesUsed},
    {"HasInteractableUsesLeft", &HasInteractableUsesLeft},
    {"GetInteractibleUserData", &GetInteractibleUserData},
    {"DropStuffForObject", &DropStuffForObject},
    {"UndeployPlayerObject", &UndeployPlayerObject},
    {"IsDNALoot", &IsDNALoot},
    {"IsPartLoot", &IsPartLoot},
    {"DNAPickup", &DNAPickup},
    {"MarkCantDropLoot", &MarkCantDropLoot},
    {"MarkNotWorthXP", &MarkNotWorthXP},
    {"GetTriggerOwner", &GetTriggerOwner},
};

} // namespace

const cLuaNamespaceEntry* GameObjectIdentityEntries(uint32_t* count)
{
    // The count is optional. The returned array has static storage, so the pointer stays valid
    // after the call.
    if (count)
        *count = uint32_t(std::size(kEntries));
    return kEntries;
}

void AddGameObjectIdentityNamespace()
{
    uint32_t count = 0;
    const cLuaNamespaceEntry* entries = GameObjectIdentityEntries(&count);
    AddSimulatorNamespace("nGameObject", entries, count);
}
