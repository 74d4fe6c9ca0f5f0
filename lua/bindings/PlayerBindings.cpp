/*
 * Gives scripts access to players, their creatures, loot, crystals, unlocks and per-player script
 * data. Most handlers turn a player index or object id into a pointer through the small helpers at
 * the top, act on it within the same call, and answer false, 0 or nothing when it is missing.
 * Handlers that affect several players first take a list of current indices and look each player
 * up again. Results that clients should see go out as server events, which are filled here and
 * sent through SendEvent.
 */
#include "lua/bindings/PlayerBindings.h"

#include "lua/LuaBindings.h"
#include "lua/LuaObjectArguments.h"
#include "lua/LuaThreadBase.h"

#include "ai/behavior/AbilityInstances.h"
#include "ai/messages/SimulatorMessages.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/tables/ClassRecords.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/LootComponent.h"
#include "data/descriptors/tables/ServerEvents.h"
#include "gameplay/GameplayTuning.h"
#include "gameplay/rules/Attributes.h"
#include "gameplay/rules/LootItem.h"
#include "gameplay/rules/Projectiles.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/components/CrystalGrid.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/SimPlayer.h"
#include "src/IStatsReporter.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

extern "C" {
#include <lua.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

constexpr uint32_t kLowestCrystalDropLevel = 59; // tuning order numbers
constexpr uint32_t kResurrectOrbShare = 22;
constexpr int32_t kCrystalDropValue = 1000;
// Ceiling for mLockedDeckIndexMin, which UnlockSecondCreature raises.
constexpr int32_t kMostUnlockedCreatures = 2;
// Once mLockedAbilityMin passes this number, UnlockNextAbility jumps straight to
// kAllAbilitiesUnlocked.
constexpr uint32_t kMostListedAbilities = 5;
constexpr uint32_t kAllAbilitiesUnlocked = 9;
// The two CheckAbilityUse results that CanUseAbility accepts as usable.
constexpr int32_t kUseNow = 1;
constexpr int32_t kUsePursuing = 3;

cSimPlayer* PlayerArgument(lua_State* L, int index)
{
    const int32_t value = LuaToInt32(L, index);
    // The range is tested before narrowing to eight bits; otherwise 256 would select player 0 and
    // -1 player 255.
    return value >= 0 && value <= 255 ? cGameSimulator::FindCurrentPlayer(uint8_t(value)) : nullptr;
}

// Handle 0 is the null id and gives null without a search.
cGameObject* LiveObject(uint32_t handle)
{
    return handle ? cGameSimulator::FindCurrentObject(handle) : nullptr;
}

// A player can exist without a live creature, so callers test this separately from the player
// pointer.
cGameObject* ControlledObject(const cSimPlayer& player)
{
    return LiveObject(player.mCurrentCreatureId);
}

// The indices of the current players, in index order.
uint32_t CurrentPlayers(uint8_t (&indices)[256])
{
    return cGameSimulator::ListCurrentPlayerIndices(indices, sizeof indices, true);
}

int PushBoolean(lua_State* L, bool value)
{
    lua_pushboolean(L, value ? 1 : 0);
    return 1;
}

int PushInteger(lua_State* L, int32_t value)
{
    lua_pushinteger(L, value);
    return 1;
}

// The loot item a loot object carries, or false when it carries none.
bool CarriedItem(const cGameObject* loot, Gameplay::LootItem& out)
{
    const auto* data = loot ? static_cast<const OV::cLootData*>(loot->mLootData) : nullptr;
    if (!data)
        return false;
    out = Gameplay::ReadLootItem(*data);
    // Loot data without a rigblock asset counts as no item. The output has been overwritten by
    // then, so it means something only when the answer is true.
    return bool(out.rigblockAsset);
}

// Looks the name up first and creates the asset only if the catalog does not have it. Callers
// still test for null before taking its slot.
OV::cAsset* NamedAsset(const char* name)
{
    OV::cAsset* asset = OV::AssetCatalog::FindAssetByName(name);
    return asset ? asset : OV::AssetCatalog::CreateAsset(name);
}

void SendEvent(OV::ServerEvent& event)
{
    nSimMessages::SendServerEvent(event);
}

int DeployFirstCreature(lua_State* L) { return PushHandle(L, 0); }
int DeployNextCreature(lua_State* L) { return PushHandle(L, 0); }

int ClearQueuedCreature(lua_State* L)
{
    // A negative index marks an empty queue; GetQueuedCreatureType answers 0 for it.
    if (cSimPlayer* player = PlayerArgument(L, 1))
        player->mQueuedDeckIndex = -1;
    return 0;
}

// Follows the queued deck index to the creature's noun and takes the type from its player class,
// or from its non-player class if it has none. An empty queue, an index outside the deck or a noun
// that cannot be read answers 0.
int GetQueuedCreatureType(lua_State* L)
{
    const cSimPlayer* player = PlayerArgument(L, 1);
    const int32_t deck = player ? player->mQueuedDeckIndex : -1;
    if (deck < 0 || deck >= cSimPlayer::kDeckCount)
        return PushInteger(L, 0);
    OV::tAssetReader<OV::Noun> noun(player->GetDeckCreatureNoun(deck));
    if (!noun.Get())
        return PushInteger(L, 0);
    OV::tAssetReader<OV::PlayerClass> playerClass(OV::AssetCatalog::AssetAt(noun.Get()->mPlayerClassData.Offset()));
    if (playerClass.Get())
        return PushInteger(L, playerClass.Get()->mCreatureType);
    OV::tAssetReader<OV::NonPlayerClass> npcClass(OV::AssetCatalog::AssetAt(noun.Get()->mNpcClassData.Offset()));
    return PushInteger(L, npcClass.Get() ? npcClass.Get()->mCreatureType : 0);
}

int IsPlayerControlledObject(lua_State* L)
{
    const cGameObject* object = GetObjectFromArgument(L, 1);
    return PushBoolean(L, object && object->IsPlayerControlled());
}

// Lists creature ids, not players. The key advances only when an id is stored, so the array has no
// holes: with three players of whom the second has no live creature, keys 1 and 2 are filled.
int GetPlayerControlledObjects(lua_State* L)
{
    uint8_t indices[256];
    const uint32_t count = CurrentPlayers(indices);
    // The player count is only a size hint for the table, which may end up with fewer entries.
    lua_createtable(L, int(count), 0);
    int key = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const cSimPlayer* player = cGameSimulator::FindCurrentPlayer(indices[i]);
        if (player && ControlledObject(*player))
        {
            lua_pushlightuserdata(L, HandleToLua(player->mCurrentCreatureId));
            lua_rawseti(L, -2, ++key);
        }
    }
    return 1;
}

// An object with combatant data answers its player index as a number. Anything else answers the
// string "0", which Lua does not treat as equal to the number 0.
int GetPlayerIdForObject(lua_State* L)
{
    const cGameObject* object = GetObjectFromArgument(L, 1);
    if (object && object->mCombatantData)
        return PushInteger(L, object->mPlayerIdx);
    lua_pushstring(L, "0");
    return 1;
}

int GetPlayerIds(lua_State* L)
{
    uint8_t indices[256];
    const uint32_t count = CurrentPlayers(indices);
    lua_createtable(L, int(count), 0);
    for (uint32_t i = 0; i < count; ++i)
    {
        // Keys start at 1 as Lua arrays do, while the values are player indices, which can be 0.
        lua_pushinteger(L, indices[i]);
        lua_rawseti(L, -2, int(i + 1));
    }
    return 1;
}

int GetTotalNumberOfPlayers(lua_State* L)
{
    return PushInteger(L, int32_t(cGameSimulator::CountPlayers(cGameSimulator::GetCurrent(), true)));
}

// Gives the id as the player record holds it, without checking that the object still exists.
int GetPlayerControlledObjectID(lua_State* L)
{
    const cSimPlayer* player = PlayerArgument(L, 1);
    return PushHandle(L, player ? player->mCurrentCreatureId : 0);
}

// Scripts call this IsCrystalSlotAvailable. The function here has a longer name, since the shorter
// one is the rule it calls.
int IsCrystalSlotAvailableForPlayer(lua_State* L)
{
    const cSimPlayer* player = PlayerArgument(L, 1);
    return PushBoolean(L, player && IsCrystalSlotAvailable(*player));
}

// Every player bit but the picker's; a picker without a bit (8 and above) leaves all eight set.
uint8_t AllButPlayer(uint8_t index)
{
    return index < 8 ? uint8_t((1u << index) ^ 0xFFu) : uint8_t(0xFF);
}

// With a free slot the crystal is placed and no event is sent from here. Without one it is lobbed
// and the picker's client is told, and the crystal stays in the world.
int PickupCrystal(lua_State* L)
{
    cSimPlayer* player = PlayerArgument(L, 1);
    cGameObject* crystal = GetObjectFromArgument(L, 2);
    if (!player || !crystal)
        return 0;
    if (IsCrystalSlotAvailable(*player))
    {
        PlaceCrystal(*player, crystal->mHandle);
        return 0;
    }
    // A copy of the crystal's own position, so the launch call does not take its point by
    // reference from the object it is moving.
    const OV::cOVVector3 here = crystal->mPosition;
    Gameplay::LaunchLobbed(*crystal, here, 3.0f, 0.5f, 0.0f, false, 0, 0.0f, false);
    OV::ServerEvent event{};
    event.mClientEventID = kCrystalLobbedEventId;
    // For picker 2 the mask is 4 ^ 255 = 251: every bit but bit 2 is set.
    event.mClientIgnoreFlags = AllButPlayer(player->mPlayerIndex);
    SendEvent(event);
    return 0;
}

// Drops one random crystal per current player, all at the same object and all naming the creature
// of the player in argument 1. That creature must be live, or nothing drops.
int DropCrystals(lua_State* L)
{
    const cSimPlayer* player = PlayerArgument(L, 1);
    const cGameObject* object = GetObjectFromArgument(L, 2);
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    if (!player || !object || !simulator || !ControlledObject(*player))
        return 0;
    const int32_t lowest = Gameplay::GetTuningInt(kLowestCrystalDropLevel);
    // The tuning value is a floor: with a floor of 10, difficulty 4 drops at level 10 and
    // difficulty 12 at level 12.
    const int32_t level = std::max(int32_t(simulator->GetDifficultyLevel()), lowest);
    const uint32_t count = cGameSimulator::CountPlayers(simulator, true);
    for (uint32_t i = 0; i < count; ++i)
        DropRandomCrystal(level, kCrystalDropValue, object->mHandle, player->mCurrentCreatureId);
    return 0;
}

// Copies the item into the player's loot. The loot object is not removed here.
int AddLootToPlayer(lua_State* L)
{
    cSimPlayer* player = PlayerArgument(L, 1);
    Gameplay::LootItem item{};
    if (player && CarriedItem(GetObjectFromArgument(L, 2), item))
        player->AddLoot(item);
    return 0;
}

// Picks one winner among the current players, gives that player the item and announces it. A lone
// player wins without a roll and without a roll event.
int PlayersRollForLoot(lua_State* L)
{
    const cGameObject* loot = GetObjectFromArgument(L, 1);
    uint8_t indices[256];
    const uint32_t count = CurrentPlayers(indices);
    if (count == 0)
        return 0;
    int32_t winner = indices[0];
    if (count > 1)
    {
        cGameSimulator* simulator = cGameSimulator::GetCurrent();
        // Rolls have 1 added, so they start above this 0 and the first player always takes the
        // lead.
        uint32_t best = 0;
        winner = -1;
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t roll = cGameSimulator::RandomInt(simulator, 100) + 1;
            if (roll > best)
            {
                best = roll;
                winner = indices[i];
            }
            else if (roll == best && cGameSimulator::RandomInt(simulator, 2) != 0)
                winner = indices[i];
            // The roll has already counted by now; this test only decides whether there is a
            // creature id to show it on.
            if (const cSimPlayer* player = cGameSimulator::FindCurrentPlayer(indices[i]))
            {
                OV::ServerEvent event{};
                event.mClientEventID = kLootRollEventId;
                event.mTextValue = int32_t(roll);
                event.mObjectId = player->mCurrentCreatureId;
                SendEvent(event);
            }
        }
    }
    cSimPlayer* player = winner >= 0 ? cGameSimulator::FindCurrentPlayer(uint8_t(winner)) : nullptr;
    Gameplay::LootItem item{};
    // The item is examined only after the rolls, so a loot object without one still produces roll
    // events but no winner's event. Passing this test also proves that loot is not null, which the
    // event below relies on.
    if (!player || !CarriedItem(loot, item))
        return 0;
    player->AddLoot(item);
    OV::ServerEvent event{};
    event.mClientEventID = kLootWonEventId;
    event.mTextValue = winner;
    event.mObjectId = loot->mHandle;
    SendEvent(event);
    return 0;
}

// Offers the orb to every current player with a live creature, not just the one who touched it.
// The answer tells the script whether anyone gained from it; the orb itself is not removed here.
int PickUpResurrectOrb(lua_State* L)
{
    const cGameObject* orb = GetObjectFromArgument(L, 1);
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    if (!orb || !simulator)
        return PushBoolean(L, false);
    const float share = Gameplay::GetTuningFloat(kResurrectOrbShare);
    bool benefited = false;
    uint8_t indices[256];
    const uint32_t count = CurrentPlayers(indices);
    for (uint32_t i = 0; i < count; ++i)
    {
        cSimPlayer* player = cGameSimulator::FindCurrentPlayer(indices[i]);
        const cGameObject* controlled = player ? ControlledObject(*player) : nullptr;
        if (!controlled)
            continue;
        // Starts again from the tuned share for each player, so one player's bonus does not carry
        // over to the next.
        float amount = share;
        // The attribute is a fraction added to 1: a share of 0.5 with an effectiveness of 0.2
        // gives 0.5 * 1.2 = 0.6. A creature without attribute data uses the plain share.
        if (controlled->mAttributeData)
            amount = share * (1.0f + Gameplay::GetAttributeValue(*controlled->mAttributeData,
                                                                 kAttribute_OrbEffectiveness));
        // Rounding up lets a small gain still count: 0.2 becomes 1, while 0 stays 0 and the player
        // is skipped.
        const int32_t n = int32_t(std::ceil(player->ReviveDeck(amount, true, true)));
        if (n <= 0)
            continue;
        // The reporter is optional; the revive and its event do not depend on it.
        if (nOrvelNet::IStatsReporter* stats = nOrvelNet::GetStatsReporter())
            stats->AddStat(player->mPlayerOnlineId, "resurrectCollected", float(n));
        OV::ServerEvent event{};
        if (OV::cAsset* asset = NamedAsset("resurrect_orb_pickup.ServerEventDef"))
            event.mAsset.SetOffset(OV::AssetCatalog::SlotOf(asset));
        event.mObjectId = controlled->mHandle;
        event.mTextValue = n;
        SendEvent(event);
        benefited = true;
    }
    // Nobody gained, so one message is sent on the orb. The recent check and the mark after
    // sending keep it from repeating on each attempt while the orb stays in reach.
    if (!benefited && !simulator->IsResurrectOrbMessageRecent())
    {
        OV::ServerEvent event{};
        if (OV::cAsset* asset = NamedAsset("resurrect_orb_full.ServerEventDef"))
            event.mAsset.SetOffset(OV::AssetCatalog::SlotOf(asset));
        event.mObjectId = orb->mHandle;
        SendEvent(event);
        simulator->MarkResurrectOrbMessage();
    }
    return PushBoolean(L, benefited);
}

int IsOverdriveActive(lua_State* L)
{
    const cSimPlayer* player = PlayerArgument(L, 1);
    return PushBoolean(L, player && player->GetOverdriveState());
}

int CanUseOverdrive(lua_State* L)
{
    const cSimPlayer* player = PlayerArgument(L, 1);
    return PushBoolean(L, player && player->CanUseOverdrive());
}

// Asks the ability rules about the player's creature with no target and the origin as the point,
// so the answer does not consider a particular target. The range output is required by the call
// and ignored.
int CanUseAbility(lua_State* L)
{
    const cSimPlayer* player = PlayerArgument(L, 1);
    // lua_isstring also accepts numbers, which lua_tostring then converts to text. Testing first
    // keeps a null string away from the hash.
    if (!player || !ControlledObject(*player) || !lua_isstring(L, 2))
        return PushBoolean(L, false);
    // The hash ignores case, so scripts may write the ability name in either case.
    const uint32_t id = Zo::StdC::FNV1HashString8NoCase(lua_tostring(L, 2));
    const float point[3] = {0.0f, 0.0f, 0.0f};
    bool targetInRange = false;
    const int32_t result = Gameplay::CheckAbilityUse(id, player->mCurrentCreatureId, 0, point, 1, targetInRange);
    return PushBoolean(L, result == kUseNow || result == kUsePursuing);
}

int StartOverdrive(lua_State* L)
{
    if (cSimPlayer* player = PlayerArgument(L, 1))
        player->StartOverdrive(false);
    return 0;
}

// A plain flag, not a counter: one UnlockCamera undoes any number of locks.
int LockCamera(lua_State* L)
{
    if (cSimPlayer* player = PlayerArgument(L, 1))
        player->mLockCamera = true;
    return 0;
}

int UnlockCamera(lua_State* L)
{
    if (cSimPlayer* player = PlayerArgument(L, 1))
        player->mLockCamera = false;
    return 0;
}

// Raises the deck limit by one per call until it reaches 2; calls after that change nothing.
int UnlockSecondCreature(lua_State* L)
{
    cSimPlayer* player = PlayerArgument(L, 1);
    if (player && int32_t(player->mLockedDeckIndexMin) < kMostUnlockedCreatures)
        ++player->mLockedDeckIndexMin;
    return 0;
}

// Raises the ability limit by one per call up to 5. The next call makes it 6, which is over the
// listed abilities, so it becomes 9; later calls go to 10 and return to 9.
int UnlockNextAbility(lua_State* L)
{
    if (cSimPlayer* player = PlayerArgument(L, 1))
    {
        ++player->mLockedAbilityMin;
        if (player->mLockedAbilityMin > kMostListedAbilities)
            player->mLockedAbilityMin = kAllAbilitiesUnlocked;
    }
    return 0;
}

int UnlockOverdrive(lua_State* L)
{
    if (cSimPlayer* player = PlayerArgument(L, 1))
    {
        player->mbLockedOverdrive = false;
        // The energy is set to the threshold, not added to, so whatever the player had before is
        // replaced.
        player->mEnergyPoints = Gameplay::GetGameplayTuning().mOverdriveEnergyThreshold;
    }
    return 0;
}

// A missing player answers 0, the same as a player on deck index 0.
int GetCurrentDeckIndex(lua_State* L)
{
    const cSimPlayer* player = PlayerArgument(L, 1);
    return PushInteger(L, player ? player->mCurrentDeckIndex : 0);
}

// One body for the four health and mana bindings; the getter is a template argument, so each
// instance is a plain function Lua can call. The float result reaches the script as an integer,
// and a missing player gives 0.
template <float (cSimPlayer::*Getter)(int32_t) const>
int DeckValue(lua_State* L)
{
    const cSimPlayer* player = PlayerArgument(L, 1);
    return PushInteger(L, player ? LuaNumberToInt32((player->*Getter)(LuaToInt32(L, 2))) : 0);
}

int HasBeatenThisLevel(lua_State* L)
{
    const cSimPlayer* player = PlayerArgument(L, 1);
    const cGameSimulator* simulator = cGameSimulator::GetCurrent();
    // The comparison includes equality: progress 5 counts as beaten at difficulty 5 but not at 6.
    return PushBoolean(L, player && simulator && player->mChainProgression >= simulator->GetDifficultyLevel());
}

// The script data word of (player, slot), or the spare word.
uint32_t DataWord(lua_State* L)
{
    const cSimPlayer* player = PlayerArgument(L, 1);
    const int32_t slot = LuaToInt32(L, 2);
    // Only slots 0 and 1 belong to a player; a missing player or another slot reads the spare
    // word.
    return player && (slot == 0 || slot == 1) ? player->GetCounter(slot) : SpareScriptDataWord();
}

// Mirrors DataWord's choice of word, so a value written with a bad player or slot can be read back
// with a bad one. The two conditions have to stay in step.
void StoreDataWord(lua_State* L, uint32_t value)
{
    cSimPlayer* player = PlayerArgument(L, 1);
    const int32_t slot = LuaToInt32(L, 2);
    if (!player || (slot != 0 && slot != 1))
        SpareScriptDataWord() = value;
    else
        player->SetCounter(slot, value);
}

// The integer, float and id accessors are three views of the same word, so a slot has to be read
// with the kind it was written with.
int GetSimDataAsInt(lua_State* L) { return PushInteger(L, int32_t(DataWord(L))); }

int SetSimDataAsInt(lua_State* L)
{
    StoreDataWord(L, uint32_t(LuaToInt32(L, 3)));
    return 0;
}

int GetSimDataAsFloat(lua_State* L)
{
    float value;
    const uint32_t bits = DataWord(L);
    // Copies bits instead of converting: the word 0x3FC00000 comes back as 1.5, where the integer
    // getter gives 1069547520.
    std::memcpy(&value, &bits, sizeof value);
    lua_pushnumber(L, value);
    return 1;
}

int SetSimDataAsFloat(lua_State* L)
{
    const float value = float(lua_tonumber(L, 3));
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    StoreDataWord(L, bits);
    return 0;
}

int GetSimDataAsObjectID(lua_State* L) { return PushHandle(L, DataWord(L)); }

int SetSimDataAsObjectID(lua_State* L)
{
    StoreDataWord(L, GetHandleFromArgument(L, 3));
    return 0;
}

// Script names and their handlers. A few names differ from the functions behind them, and scripts
// depend on the strings, so renaming a function is harmless while changing a string breaks its
// callers.
const cLuaNamespaceEntry kEntries[] = {
    {"DeployFirstCreature", &DeployFirstCreature},
    {"DeployNextCreature", &DeployNextCreature},
    {"ClearQueuedCreature", &ClearQueuedCreature},
    {"GetQueuedCreatureType", &GetQueuedCreatureType},
    {"IsPlayerControlledObject", &IsPlayerControlledObject},
    {"GetPlayerControlledObjects", &GetPlayerControlledObjects},
    {"GetPlayerIdForObject", &GetPlayerIdForObject},
    {"GetPlayerIds", &GetPlayerIds},
    {"GetTotalNumberOfPlayers", &GetTotalNumberOfPlayers},
    {"GetPlayerControlledObjectID", &GetPlayerControlledObjectID},
    {"IsCrystalSlotAvailable", &IsCrystalSlotAvailableForPlayer},
    {"PickupCrystal", &PickupCrystal},
    {"DropCrystals", &DropCrystals},
    {"AddLootToPlayer", &AddLootToPlayer},
    {"PlayersRollForLoot", &PlayersRollForLoot},
    {"PickUpResurrectOrb", &PickUpResurrectOrb},
    {"IsOverdriveActive", &IsOverdriveActive},
    {"CanUseOverdrive", &CanUseOverdrive},
    {"CanUseAbility", &CanUseAbility},
    {"StartOverdrive", &StartOverdrive},
    {"LockCamera", &LockCamera},
    {"UnlockCamera", &UnlockCamera},
    {"UnlockSecondCreature", &UnlockSecondCreature},
    {"UnlockNextAbility", &UnlockNextAbility},
    {"UnlockOverdrive", &UnlockOverdrive},
    {"GetCurrentDeckIndex", &GetCurrentDeckIndex},
    {"GetHealthOfCreatureAtDeckIndex", &DeckValue<&cSimPlayer::GetDeckCreatureHealth>},
    {"GetMaxHealthOfCreatureAtDeckIndex", &DeckValue<&cSimPlayer::GetDeckCreatureMaxHealth>},
    {"GetManaOfCreatureAtDeckIndex", &DeckValue<&cSimPlayer::GetDeckCreatureMana>},
    {"GetMaxManaOfCreatureAtDeckIndex", &DeckValue<&cSimPlayer::GetDeckCreatureMaxMana>},
    {"HasBeatenThisLevel", &HasBeatenThisLevel},
    {"GetSimDataAsInt", &GetSimDataAsInt},
    {"SetSimDataAsInt", &SetSimDataAsInt},
    {"GetSimDataAsFloat", &GetSimDataAsFloat},
    {"SetSimDataAsFloat", &SetSimDataAsFloat},
    {"GetSimDataAsObjectID", &GetSimDataAsObjectID},
    {"SetSimDataAsObjectID", &SetSimDataAsObjectID},
};

} // namespace

// One word shared by all players and slots that fail the check, so each such write replaces the
// last. It starts at 0 and is not reset here. The reference stays valid because the word is
// static.
uint32_t& SpareScriptDataWord()
{
    static uint32_t word = 0;
    return word;
}

// Gives the static table, and its length when count is not null.
const cLuaNamespaceEntry* PlayerEntries(uint32_t* count)
{
    if (count)
        *count = uint32_t(std::size(kEntries));
    return kEntries;
}

// Registers the table under the player namespace name; the entries outlive the call because they
// are static.
void AddPlayerNamespace()
{
    uint32_t count = 0;
    const cLuaNamespaceEntry* entries = PlayerEntries(&count);
    AddSimulatorNamespace(kPlayerNamespace, entries, count);
}
