/*
 * Carries a drop from the request to the objects thrown on the ground. DropStuffForObject either
 * parks the request in the object's combat data, where CarryOutPendingDrop picks it up later, or
 * goes straight to DropStuff. DropStuff works out a value, a kind and a starting spot once, then
 * hands them to the orb, crystal, DNA and item steps in that order. The orb, DNA and item steps
 * make their own rolls, and what they spawn is lobbed outward through Toss. Because the set of
 * live objects can change between steps, the later ones find killer and dropper again by handle.
 */
#include "gameplay/rules/LootDrops.h"

#include "ai/director/ILevelDirector.h"
#include "ai/navigation/IObjectNavigation.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "data/descriptors/LootPartHooks.h"
#include "data/descriptors/level/AttributeVocabulary.h"
#include "data/descriptors/tables/ClassRecords.h"
#include "data/descriptors/tables/DirectorRecords.h"
#include "data/descriptors/tables/LootComponent.h"
#include "data/descriptors/tables/LootParts.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "data/descriptors/tables/ServerEvents.h"
#include "gameplay/GameplayTuning.h"
#include "gameplay/IObjectManager.h"
#include "gameplay/rules/Attributes.h"
#include "gameplay/rules/LootCurves.h"
#include "gameplay/rules/LootGeneration.h"
#include "gameplay/rules/LootItem.h"
#include "gameplay/rules/ObjectGeometry.h"
#include "gameplay/rules/ObjectManager.h"
#include "gameplay/rules/Projectiles.h"
#include "gameplay/rules/Spawning.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/assets/LootHelpers.h"
#include "simulator/components/IGameMessageSender.h"
#include "simulator/components/LootDrops.h"
#include "simulator/components/NpcAffixHelpers.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Gameplay {

namespace {

// Tuning values by order number.
enum : uint32_t
{
    kItemDropChance = 39,
    kEliteDropBonus = 40,
    kDNADropChance = 45,
    kDNARandomRange = 46,
    kDNAFactor = 47,
    kDNABase = 48,
    kMinDNALevel = 58,
    kMinItemLevel = 60,
};

// Places in the loot module's reference list.
enum : uint32_t
{
    kDirectorTuningRef = 0,
    kLootPreferencesRef = 2,
    // First of a run: DropOrbs adds the orb's distance from kHealthOrb to this place and to
    // kHealthOrbDropRef, so both runs must keep the order of the director's orb values. The gap
    // from 3 to 6 leaves room for three orbs before the runs would overlap.
    kHealthOrbRef = 3,
    kHealthOrbDropRef = 6,
    kDNARef = 22,
};

// Loot drops are off unless the App says otherwise.
constexpr uint32_t kLootDropsPropertyId = 0x33184138u;

constexpr float kTwoPi = 6.2831855f;
// The orb, DNA and item lobs share this apex and flight time, so everything thrown from one object
// follows the same kind of arc.
constexpr float kApex = 2.5f;
constexpr float kFlightTime = 0.5f;

cGameSimulator* Simulator()
{
    return cGameSimulator::GetCurrent();
}

// Null without a current simulator; callers then fall back on the drop's own spot or the object's
// centre.
IObjectNavigation* Navigation()
{
    cGameSimulator* simulator = Simulator();
    return simulator ? simulator->GetNavigation() : nullptr;
}

// Gives null for a missing simulator, owner or noun, so callers need a single check. The cast
// relies on the simulator's owner being a cObjectManager.
cGameObject* Spawn(OV::cAsset* noun, const OV::cOVVector3& position)
{
    cGameSimulator* simulator = Simulator();
    auto* manager = simulator ? static_cast<cObjectManager*>(simulator->GetOwner()) : nullptr;
    if (!manager || !noun)
        return nullptr;
    const float at[3] = {position.x, position.y, position.z};
    return SpawnGameObject(*manager, noun, 0, nullptr, at, nullptr, nullptr);
}

// Keeps the launch arguments common to all drops in one place; only target, apex and time vary.
void Toss(cGameObject& object, const OV::cOVVector3& landing, float apex, float flightTime)
{
    LaunchLobbed(object, landing, apex, flightTime, 0.0f, true, 0, 0.0f, false);
}

// A missing object or missing attributes read as 0, which is neutral because callers use the
// result as a bonus on top of 1.
float Attribute(const cGameObject* object, uint32_t slot)
{
    return object && object->mAttributeData ? GetAttributeValue(*object->mAttributeData, slot) : 0.0f;
}

// Only DropItems asks this; the orb and DNA steps do not look at it.
bool LootDropsEnabled()
{
    const cDirectPropertyList* properties = gAppServiceTable.mAppPropertyList;
    return properties && properties->GetBool(kLootDropsPropertyId);
}

// The orb scale of the level: its entry of the director tuning's first list, else 1.
float OrbScale(int32_t level)
{
    OV::tAssetReader<OV::DirectorTuning> tuning(OV::gLootRefs[kDirectorTuningRef]);
    // Levels count from 1 and entries from 0, so level 3 reads scales[2]. Without the level < 1
    // test, level 0 would pass the count test and read before the list.
    if (!tuning.Get() || level < 1 || uint32_t(level) > tuning.Get()->mOrbDifficultyScaleCount)
        return 1.0f;
    const float* scales = tuning.Get()->mOrbDifficultyScale.Get();
    return scales ? scales[level - 1] : 1.0f;
}

void DropOrbs(int32_t value, int32_t level, const OV::cOVVector3& at, cGameObject* killer, float radius)
{
    cGameSimulator* simulator = Simulator();
    ILevelDirector* director = simulator ? simulator->GetAIDirector() : nullptr;
    // Each full 100 of the scaled value is a sure try and the rest is a percentage: 250 gives two
    // sure tries and a third at 50%. A value that scales below 1 gives none.
    for (int32_t n = int32_t(float(value) * OrbScale(level)); n >= 1; n -= 100) {
        if (int32_t(cGameSimulator::RandomIntCurrent(100)) >= n || !director)
            continue;
        const int32_t orb = director->DecideOrbDrop();
        // An answer outside the orb range means no orb for this try; it also keeps the two
        // reference lookups below inside their runs.
        if (orb < ILevelDirector::kHealthOrb || orb > ILevelDirector::kResurrectOrb)
            continue;
        const uint32_t index = uint32_t(orb - ILevelDirector::kHealthOrb);
        OV::cAsset* noun = OV::AssetCatalog::AssetOf(OV::gLootRefs[kHealthOrbRef + index]);
        OV::cAsset* event = OV::AssetCatalog::AssetOf(OV::gLootRefs[kHealthOrbDropRef + index]);
        if (!noun || !event)
            continue;
        cGameObject* object = Spawn(noun, at);
        if (!object)
            continue;
        // The event is built only once the orb exists, so a failed spawn announces nothing.
        OV::ServerEvent drop{};
        drop.mAsset.SetOffset(OV::AssetCatalog::SlotOf(event));
        drop.mPosition = at;
        if (IGameMessageSender* sender = GetGameMessageSender())
            sender->SendServerEvent(drop, 255);
        // Starts as the drop spot, so without navigation the orb is lobbed back onto the place it
        // came from.
        OV::cOVVector3 landing = at;
        if (IObjectNavigation* navigation = Navigation())
            navigation->RandomReachablePointAround(killer, at, radius + 1.0f, radius + 3.0f, landing);
        Toss(*object, landing, kApex, kFlightTime);
    }
}

// The entry of a rarity row (1 uncommon, 2 rare, 3 epic) for a major level; a level past the
// row takes its last entry.
int32_t RarityPercent(const OV::LootPreferences& preferences, int32_t row, int32_t major)
{
    const int32_t last = int32_t(OV::kLootRarityChances) - 1;
    // Rows lie one after another in a flat array. With 5 entries to a row, row 2 and major level 7
    // would read index 2 x 5 + 4 = 14; a negative major level reads the row's first entry.
    const int32_t entry = std::clamp(major, 0, last);
    return int32_t(preferences.mDropRarityChances[row * int32_t(OV::kLootRarityChances) + entry]);
}

// Every landing point gets its own roll, so the number of points is the most items that can fall,
// not the number that will.
void TryItem(bool bonus, int32_t level, const OV::cOVVector3& at, const OV::cOVVector3& landing, float chance)
{
    if (cGameSimulator::RandomFloat() < chance)
        DropAndTossLootItem(bonus, false, level, at, landing, kApex, kFlightTime);
}

void DropItems(const cGameObject& object, int32_t kind, int32_t value, int32_t level, int32_t players,
               const OV::cOVVector3& at, const cGameObject* killer)
{
    // The value acts as a percentage and the chance grows with the party: a tuning of 0.05, 4
    // players and a value of 100 give 0.2, and a LootFind of 0.5 on the killer raises that to 0.3.
    // A result of 1 or more makes each roll below succeed.
    float chance = GetTuningFloat(kItemDropChance) * float(players) * float(value) * 0.01f;
    if (killer && killer->mAttributeData)
        chance *= 1.0f + Attribute(killer, kAttribute_LootFind);
    if (!LootDropsEnabled())
        return;
    static std::vector<OV::cOVVector3> points; // one list serves every drop
    switch (kind) {
    case 0: // minion
    case 1: // special
        // The roll comes first, so no positions are searched for when nothing drops. points[0] is
        // there because ScatterDropPositions adds exactly one point per count.
        if (cGameSimulator::RandomFloat() < chance) {
            ScatterDropPositions(points, object, 1);
            DropAndTossLootItem(false, false, level, at, points[0], kApex, kFlightTime);
        }
        break;
    case 2: { // boss
        // Three tries per player plus a random extra of up to two per player: 2 players get 6 to
        // 10 landing points.
        const uint32_t count = uint32_t(3 * players) + cGameSimulator::RandomIntCurrent(uint32_t(2 * players + 1));
        ScatterDropPositions(points, object, count);
        for (size_t i = points.size(); i-- > 0;)
            TryItem(true, level, at, points[i], chance);
        break;
    }
    case 4: // interactable
    case 7: // captain
        // One try per player, each with its own landing point.
        ScatterDropPositions(points, object, uint32_t(players));
        for (const OV::cOVVector3& point : points)
            TryItem(false, level, at, point, chance);
        break;
    // Other kinds drop no items, even when the flags ask for loot.
    default:
        break;
    }
}

} // namespace

// Combat data has room for one pending drop, so a second call before the first is carried out
// replaces it.
void DropStuffForObject(cGameObject& object, cGameObject* killer, uint32_t flags, uint32_t delayMs, bool force)
{
    if (!object.mCanDropLoot)
        return;
    if (OV::cCombatantData* combat = object.mCombatantData) {
        cGameSimulator* simulator = Simulator();
        const uint32_t now = simulator ? uint32_t(simulator->GetTimeMs64()) : 0;
        // The killer is kept as a handle, not a pointer, since it may no longer exist when the
        // drop falls due; 0 stands for no killer.
        combat->mPendingDrop[0] = killer ? int32_t(killer->mHandle) : 0;
        combat->mPendingDrop[1] = int32_t(flags);
        combat->mPendingDrop[2] = int32_t(now + delayMs);
        combat->mPendingDropForce = force ? 1 : 0;
        return;
    }
    DropStuff(object, killer ? killer->mHandle : 0, flags, force);
}

// Can be called repeatedly: while the drop is not yet due it returns false and leaves the record
// as it was. The flags double as the pending mark, so a record with flags 0 counts as empty.
bool CarryOutPendingDrop(cGameObject& object)
{
    OV::cCombatantData* combat = object.mCombatantData;
    cGameSimulator* simulator = Simulator();
    if (!combat || !simulator || combat->mPendingDrop[1] == 0)
        return false;
    const uint32_t now = uint32_t(simulator->GetTimeMs64());
    // The signed difference keeps working when the 32-bit millisecond clock wraps. With a due time
    // of 0x10 and a clock of 0xFFFFFFF8 the difference is -24, so the drop waits another 24 ms.
    // This holds for delays below 2^31 ms.
    if (int32_t(now - uint32_t(combat->mPendingDrop[2])) < 0)
        return false;
    const uint32_t killer = uint32_t(combat->mPendingDrop[0]);
    const uint32_t flags = uint32_t(combat->mPendingDrop[1]);
    const bool force = combat->mPendingDropForce != 0;
    // Cleared before the drop runs, so it cannot run twice and a drop recorded during DropStuff is
    // not wiped afterwards.
    combat->mPendingDrop[1] = 0;
    DropStuff(object, killer, flags, force);
    return true;
}

void DropStuff(cGameObject& object, uint32_t killerHandle, uint32_t flags, bool force)
{
    // The 1000 is only a fallback: a forced drop from an object with class or interactable data
    // still takes that data's value. Without such data an unforced drop ends here.
    int32_t value = force ? 1000 : 0;
    int32_t kind = 0;
    {
        OV::tAssetReader<OV::NonPlayerClass> npc(object.mNpcClass);
        if (npc.Get()) {
            value = npc.Get()->mChallengeValue;
            kind = npc.Get()->mNPCType;
        } else if (object.mInteractableData) {
            value = static_cast<const OV::cInteractableData*>(object.mInteractableData)->mChallengeValue;
            kind = 4;
        } else if (!force) {
            return;
        }
    }
    // Added before any step runs, so the bonus raises orbs, crystals, DNA and items alike.
    if (HasEliteAffix(&object))
        value += GetTuningInt(kEliteDropBonus);

    OV::cOVVector3 at = object.mPosition;
    if (IObjectNavigation* navigation = Navigation())
        navigation->FindClosestNavPosition(object, object.mPosition, at, 0.0f, -1);
    cGameSimulator* simulator = Simulator();
    const int32_t level = simulator ? int32_t(simulator->GetDifficultyLevel()) : 0;
    const int32_t players = int32_t(cGameSimulator::CountCurrentPlayers(true));
    const float radius = GetObjectFootprintRadius(object);
    // Taken now because the object is looked up again by handle after the other steps; the
    // reference is not used past this point.
    const uint32_t handle = object.mHandle;
    cGameObject* killer = cGameSimulator::FindCurrentObject(killerHandle);

    if (flags & kDropOrbs)
        DropOrbs(value, level, at, killer, radius);
    if (flags & kDropCrystals) {
        // A boss has an even chance of a second round of crystals; other kinds get one round
        // without a roll.
        const int32_t passes = kind == 2 && cGameSimulator::RandomFloat() > 0.5f ? 2 : 1;
        for (int32_t pass = 0; pass < passes; ++pass)
            OV::DropCrystalForEachPlayer(level, value, handle, killerHandle);
    }
    if (flags & kDropDNA) {
        // Objects spawned by the drops above may have moved or ended the killer: look again.
        killer = cGameSimulator::FindCurrentObject(killerHandle);
        if (cGameObject* dna = DropDNA(level, value, players, Attribute(killer, kAttribute_DNADropped), at)) {
            OV::cOVVector3 landing = at;
            if (IObjectNavigation* navigation = Navigation())
                navigation->RandomNavPointAround(at, radius + 1.0f, radius + 3.0f, landing);
            Toss(*dna, landing, kApex, kFlightTime);
        }
    }
    if (flags & kDropLoot) {
        // If the object went away during the earlier steps, its items are skipped.
        cGameObject* self = cGameSimulator::FindCurrentObject(handle);
        if (self)
            DropItems(*self, kind, value, level, players, at, cGameSimulator::FindCurrentObject(killerHandle));
    }
}

cDropRarities GetDropRarities(const OV::LootPreferences& preferences, int32_t level, bool forceUncommon)
{
    // The percentages overlap rather than add up: the uncommon one is the share of uncommon or
    // better. RarityForRoll therefore expects them to fall from uncommon to epic.
    const int32_t major = SplitLootLevel(level).mMajor;
    return {forceUncommon ? 100 : RarityPercent(preferences, 1, major), RarityPercent(preferences, 2, major),
            RarityPercent(preferences, 3, major)};
}

// The preferences are read in their own scope, which ends before RollLootItem opens them again and
// before the container is spawned.
cGameObject* DropLootItem(int32_t level, const OV::cOVVector3& position, bool forceUncommon, bool bonus)
{
    if (level < GetTuningInt(kMinItemLevel))
        return nullptr;
    cDropRarities rarities{};
    {
        OV::tAssetReader<OV::LootPreferences> preferences(OV::gLootRefs[kLootPreferencesRef]);
        if (!preferences.Get())
            return nullptr;
        rarities = GetDropRarities(*preferences.Get(), level, forceUncommon);
    }
    cLootItemInfo info;
    LootItem item{};
    int32_t roll = 0;
    if (!RollLootItem(level, false, rarities.mUncommon, rarities.mRare, rarities.mEpic, info, item, roll, bonus, 0))
        item = LootItem{};
    uint32_t words[OV::kLootDropWords];
    // The container takes the item as raw words, so a change to LootItem's size must be matched in
    // kLootDropWords or the build stops here.
    static_assert(sizeof words == sizeof item);
    std::memcpy(words, &item, sizeof words);
    return OV::SpawnLootDrop(position, words);
}

cGameObject* DropAndTossLootItem(bool bonus, bool forceUncommon, int32_t level, const OV::cOVVector3& position,
                                 const OV::cOVVector3& landing, float apexHeight, float flightTime)
{
    cGameObject* container = DropLootItem(level, position, forceUncommon, bonus);
    if (container)
        Toss(*container, landing, apexHeight, flightTime);
    return container;
}

cGameObject* DropDNA(int32_t level, int32_t value, int32_t, float bonus, const OV::cOVVector3& position)
{
    const float chance = GetTuningFloat(kDNADropChance);
    // A chance of 0 (or less) drops nothing rather than dividing by it.
    if (level < GetTuningInt(kMinDNALevel) || chance <= 0.0f || cGameSimulator::RandomFloat() > chance)
        return nullptr;
    cGameObject* object = Spawn(OV::AssetCatalog::AssetOf(OV::gLootRefs[kDNARef]), position);
    if (!object || !object->mLootData)
        return nullptr;
    const cLootLevel split = SplitLootLevel(level);
    // Major and minor level become one running number: major 2, minor 5 gives an exponent of 25.
    const float exponent = float(10 * int64_t(split.mMajor) + split.mMinor);
    const float* range = GetTuningVector2(kDNARandomRange);
    const float random = range ? cGameSimulator::RandomRangeCurrent(range[0], range[1]) : 1.0f;
    // Dividing by the chance evens out the average: at a chance of 0.25 a pickup falls about one
    // time in four but carries four times as much. Tuning the chance thus changes how often DNA
    // falls, not roughly how much.
    const float amount = std::pow(GetTuningFloat(kDNABase), exponent) * (1.0f / chance) * float(value) *
                         GetTuningFloat(kDNAFactor) * random * (1.0f + bonus);
    // With the default rounding mode halves go to the even number, so 2.5 becomes 2; anything that
    // rounds to 0 is lifted to 1.
    static_cast<OV::cLootData*>(object->mLootData)->mDNAAmount = std::max(std::nearbyint(amount), 1.0f);
    return object;
}

// Adds exactly count points, which callers rely on when they index or walk the list. Earlier
// contents are dropped, also when count is 0.
void ScatterDropPositions(std::vector<OV::cOVVector3>& list, const cGameObject& object, uint32_t count)
{
    list.clear();
    if (count == 0)
        return;
    const OV::cOVVector3 centre = object.mPosition;
    float a = cGameSimulator::RandomFloat() * kTwoPi;
    // Half of an even share of the circle. Each turn below is one to two of these, so with 4
    // points it lies between 45 and 90 degrees, and the directions never go round past the first
    // one.
    const float step = kTwoPi / float(count) * 0.5f;
    // The floor of 2 keeps drops off small objects: a footprint of 1 gives distances from 2 to 4,
    // one of 6 gives 3 to 6.
    const float base = std::max(GetObjectFootprintRadius(object) * 0.5f, 2.0f);
    IObjectNavigation* navigation = Navigation();
    for (uint32_t i = 0; i < count; ++i) {
        const float distance = base * (1.0f + cGameSimulator::RandomFloat());
        const OV::cOVVector3 target{centre.x + std::cos(a) * distance, centre.y + std::sin(a) * distance, centre.z};
        OV::cOVVector3 point = centre;
        // Reset to the centre on failure, so a search that fails cannot leave a half-chosen point
        // in the list.
        if (!navigation || !navigation->FindClosestNavPositionFromPoint(target, point, 0.0f))
            point = centre;
        list.push_back(point);
        a += (1.0f + cGameSimulator::RandomFloat()) * step;
        if (a > kTwoPi)
            a -= kTwoPi;
    }
}

} // namespace Gameplay
