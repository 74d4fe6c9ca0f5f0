/*
 * Runs a player's three by three crystal grid: it rolls and spawns crystal drops, stores picked-up
 * ones, and drags them between slots or back into the world. The slots live in the player, and a
 * change to them has to be followed by RecomputeCrystalGrid, which finds the matching lines and
 * restarts the modifiers on the creature. PlaceCrystal and ApplyCrystalDrag do this themselves and
 * also tell the client. A drop passes a chance roll, then a level pick, then a noun pick that
 * depends on the level, and ends as a lobbed object.
 */
#include "simulator/components/CrystalGrid.h"

#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/EliteCrystalRecords.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/tables/LootComponent.h"
#include "gameplay/IAbilityEvents.h"
#include "gameplay/IObjectManager.h"
#include "simulator/components/IGameMessageSender.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "ai/navigation/IObjectNavigation.h"
#include "simulator/core/SimPlayer.h"
#include "Core/AxlKernel/io/ByteOrder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Indexed by slot. The order is not that of the slots: at level 5, slots 0 to 3 and 6 are open, so
// the left column is complete while the middle row still waits for levels 6 and 7.
constexpr uint32_t kUnlockLevels[kCrystalSlotCount] = {0, 0, 0, 4, 6, 7, 5, 8, 9};
// Rows, then columns, then diagonals. The diagonals must stay last, because RecomputeCrystalGrid
// leaves them out by stopping after six. The position is also the index into mCrystalBonuses.
constexpr uint32_t kLines[kCrystalLineCount][3] = {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {0, 3, 6},
                                                   {1, 4, 7}, {2, 5, 8}, {0, 4, 8}, {2, 4, 6}};
constexpr uint32_t kCrystalFindAttribute = 65;
// The lobbed flight of a dropped crystal.
constexpr float kCrystalLobA = 2.5f;
constexpr float kCrystalLobB = 0.5f;
// A drop at the creature answers this destination.
constexpr uint32_t kDropDestination = 0xFFFFFFFFu;

// The values of mAction as they arrive in a drag record, so renumbering them changes the message
// format.
enum : uint32_t
{
    kDropAtCreature = 0,
    kDropTowardPoint = 1,
    kMoveToSlot = 2,
};

// The cast checks nothing: the player's storage must keep the layout of tarnCrystal, and callers
// must keep the index below kCrystalSlotCount.
OV::tarnCrystal* Crystals(cSimPlayer& player)
{
    return reinterpret_cast<OV::tarnCrystal*>(player.mCrystals);
}

// The range test comes before the cast to a signed index, so a slot number straight from a
// message, such as 0xFFFFFFFF, simply counts as empty.
bool HasCrystal(const cSimPlayer& player, uint32_t slot)
{
    return slot < kCrystalSlotCount && player.GetCrystalSlot(int32_t(slot), nullptr);
}

// Lowest byte first whatever the host's byte order: 0x0102 becomes 02 01 00 00. The shifts also
// allow the unaligned offsets the messages use.
void PutU32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

// The array reference lets only a buffer of the full message size compile. With no sender
// installed the message is dropped and the grid change still stands.
void Send(const cSimPlayer& player, const uint8_t (&message)[kCrystalMessageSize])
{
    if (IGameMessageSender* sender = GetGameMessageSender())
        sender->SendToPlayer(player.mPlayerIndex, kGmsCrystalMessage, message, kCrystalMessageSize);
}

void SendDragResult(const cSimPlayer& player, bool success, uint32_t source, uint32_t destination)
{
    uint8_t message[kCrystalMessageSize];
    BuildCrystalDragResult(success, source, destination, message);
    Send(player, message);
}

// A value of the crystal definition of a noun (by its asset slot), or fallback without one.
template <class Read>
uint32_t ReadCrystalDef(uint32_t nounSlot, uint32_t fallback, Read read)
{
    OV::cAsset* asset = OV::AssetCatalog::AssetAt(nounSlot);
    if (!asset)
        return fallback;
    OV::tAssetReader<OV::Noun> noun(asset);
    const OV::CrystalDef* def = noun.Get() ? noun.Get()->mCrystalDef.Get() : nullptr;
    // The value is read while the reader is still in scope, which is why a callback is passed in
    // and the definition itself is not returned.
    return def ? read(*def) : fallback;
}

// Ends the modifiers the crystals applied, then applies every crystal's modifier to the
// creature again with the line bonus of its slot.
void ReapplyCrystalModifiers(cSimPlayer& player, const uint32_t (&counts)[kCrystalSlotCount])
{
    Gameplay::IAbilityEvents* rules = cGameSimulator::GetCurrentServerAbilityEvents();
    for (uint32_t slot = 0; slot < kCrystalSlotCount; ++slot) {
        const uint32_t handle = player.GetCrystalModifierHandle(int32_t(slot));
        if (handle == 0)
            continue;
        if (rules)
            rules->EndAbilityInstance(handle);
        // Forgotten even when there are no rules to end it with, so a later pass cannot end the
        // same handle again.
        player.SetCrystalModifierHandle(int32_t(slot), 0);
    }
    cGameObject* creature = cGameSimulator::FindCurrentObject(player.mCurrentCreatureId);
    // Tested after the first loop, so the old modifiers are ended even when the creature is gone
    // and no new ones can start.
    if (!rules || !creature)
        return;
    const OV::tarnCrystal* crystals = Crystals(player);
    for (uint32_t slot = 0; slot < kCrystalSlotCount; ++slot) {
        if (!HasCrystal(player, slot))
            continue;
        const OV::tarnCrystal& crystal = crystals[slot];
        const uint32_t handle = rules->StartAbilityInstanceAtLevel(
            CrystalModifier(crystal.mTarnCrystal_crystalNoun.Offset()), *creature, *creature, crystal.mTarnCrystal_level);
        // Stored so that the next pass can end this modifier; without it each recompute would
        // stack another one.
        player.SetCrystalModifierHandle(int32_t(slot), handle);
        if (counts[slot] == 0)
            continue;
        OV::cAssetLock lock;
        const auto* tuning =
            static_cast<const OV::CrystalTuning*>(OV::AssetCatalog::LockForRead(OV::gCrystalTuningRef, lock));
        // The bonus grows with the number of lines through the slot: with a tuning value of 10, a
        // slot on two matching lines raises the event with 20. The new handle goes along with it.
        if (tuning)
            rules->RaiseAbilityEvent(kCrystalBonusEventKind, creature->mHandle, handle,
                                     float(counts[slot]) * tuning->mThreeInARowBonusPercent);
        lock.Release();
    }
}

OV::cOVVector3 Sub(const OV::cOVVector3& a, const OV::cOVVector3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

float FootprintRadius(const cGameObject& object)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    Gameplay::IObjectManager* owner = simulator ? simulator->GetOwner() : nullptr;
    return owner ? owner->GetFootprintRadius(object) : 0.0f;
}

void EmptySlot(cSimPlayer& player, uint32_t slot)
{
    Crystals(player)[slot] = OV::tarnCrystal{};
}

} // namespace

// True when the three colours agree, with wild matching any of them. A wild first colour gives
// nothing to compare with, so b takes that part: wild, blue, blue passes, wild, blue, red fails,
// and wild, wild, red passes.
bool CrystalLineTest(uint32_t a, uint32_t b, uint32_t c)
{
    if (a == kCrystalWild)
        return b == kCrystalWild || c == b || c == kCrystalWild;
    return (b == a || b == kCrystalWild) && (c == a || c == kCrystalWild);
}

bool IsCrystalSlotUnlocked(uint32_t slot, const cSimPlayer& player)
{
    return slot < kCrystalSlotCount && player.GetCrystalUnlockLevel() >= kUnlockLevels[slot];
}

// The lowest open empty slot wins. Locked slots are passed over and do not end the search, since a
// later slot can open earlier: 6 opens before 4.
int32_t FindFreeCrystalSlot(const cSimPlayer& player)
{
    for (uint32_t slot = 0; slot < kCrystalSlotCount; ++slot)
        if (!HasCrystal(player, slot) && IsCrystalSlotUnlocked(slot, player))
            return int32_t(slot);
    return -1;
}

bool IsCrystalSlotAvailable(const cSimPlayer& player)
{
    return FindFreeCrystalSlot(player) >= 0;
}

uint32_t CrystalColour(uint32_t nounSlot)
{
    return ReadCrystalDef(nounSlot, kCrystalRed, [](const OV::CrystalDef& def) { return uint32_t(def.mType); });
}

uint32_t CrystalModifier(uint32_t nounSlot)
{
    return ReadCrystalDef(nounSlot, 0, [](const OV::CrystalDef& def) { return def.mModifierKey.mInstance; });
}

// Rebuilds the line flags and the per-slot line counts from the slots, then restarts the
// modifiers. counts may be null; otherwise it must hold kCrystalSlotCount values, and slots on no
// matching line get 0.
void RecomputeCrystalGrid(cSimPlayer& player, uint32_t* counts)
{
    uint32_t local[kCrystalSlotCount] = {};
    const OV::tarnCrystal* crystals = Crystals(player);
    const uint32_t lines = player.GetDiagonalLinesEnabled() ? 8 : 6;
    for (uint32_t line = 0; line < lines; ++line) {
        const uint32_t* slots = kLines[line];
        // Cleared before the tests, so a line that has lost a crystal or its match does not keep
        // an old flag.
        player.mCrystalBonuses[line] = false;
        if (!HasCrystal(player, slots[0]) || !HasCrystal(player, slots[1]) || !HasCrystal(player, slots[2]))
            continue;
        const uint32_t a = CrystalColour(crystals[slots[0]].mTarnCrystal_crystalNoun.Offset());
        const uint32_t b = CrystalColour(crystals[slots[1]].mTarnCrystal_crystalNoun.Offset());
        const uint32_t c = CrystalColour(crystals[slots[2]].mTarnCrystal_crystalNoun.Offset());
        if (!CrystalLineTest(a, b, c))
            continue;
        // A slot collects one count per matching line. With all nine slots the same colour and
        // diagonals on, the centre gets 4, a corner 3 and an edge 2.
        for (int i = 0; i < 3; ++i)
            ++local[slots[i]];
        player.mCrystalBonuses[line] = true;
    }
    if (counts)
        std::memcpy(counts, local, sizeof local);
    ReapplyCrystalModifiers(player, local);
}

// Moves a pickup from the world into the grid. With no free slot, or a pickup without loot data or
// noun, it returns before changing anything, so the pickup stays where it is.
void PlaceCrystal(cSimPlayer& player, uint32_t pickupHandle)
{
    const int32_t slot = FindFreeCrystalSlot(player);
    cGameObject* pickup = cGameSimulator::FindCurrentObject(pickupHandle);
    if (slot < 0 || !pickup || !pickup->mLootData || !pickup->mNoun)
        return;
    const auto* loot = static_cast<const OV::cLootData*>(pickup->mLootData);
    OV::tarnCrystal& crystal = Crystals(player)[slot];
    crystal = OV::tarnCrystal{};
    crystal.mTarnCrystal_crystalNoun.SetOffset(OV::AssetCatalog::SlotOf(pickup->mNoun));
    crystal.mTarnCrystal_level = uint16_t(loot->mCrystalLevel);
    // Taken before DestroyObject, after which pickup and loot must not be used. crystal is still
    // good then, as it refers to the player's own slot.
    const uint32_t assetId = pickup->mNoun->mId;
    const uint32_t level = uint32_t(loot->mCrystalLevel);
    cGameSimulator::GetCurrent()->GetOwner()->DestroyObject(pickupHandle);
    uint8_t message[kCrystalMessageSize];
    BuildCrystalPickedUpMessage(uint32_t(slot), assetId, CrystalColour(crystal.mTarnCrystal_crystalNoun.Offset()),
                                level, message);
    Send(player, message);
    RecomputeCrystalGrid(player);
}

cGameObject* SpawnCrystal(const OV::tarnCrystal& crystal, const OV::cOVVector3& from, const OV::cOVVector3& to)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    OV::cAsset* noun = OV::AssetCatalog::AssetAt(crystal.mTarnCrystal_crystalNoun.Offset());
    if (!simulator || !noun)
        return nullptr;
    Gameplay::IObjectManager* owner = simulator->GetOwner();
    Gameplay::cObjectCreateRequest request;
    request.mNoun = noun;
    request.mPosition[0] = from.x;
    request.mPosition[1] = from.y;
    request.mPosition[2] = from.z;
    cGameObject* object = owner->CreateObject(request);
    if (!object)
        return nullptr;
    // Without loot data there is nowhere to keep the level, so the new object is destroyed rather
    // than left as a crystal with none.
    if (!object->mLootData) {
        owner->DestroyObject(object->mHandle);
        return nullptr;
    }
    static_cast<OV::cLootData*>(object->mLootData)->mCrystalLevel = crystal.mTarnCrystal_level;
    const float target[3] = {to.x, to.y, to.z};
    owner->LobObject(*object, target, kCrystalLobA, kCrystalLobB);
    return object;
}

void GetCrystalDropPositionNear(OV::cOVVector3& out, const cGameObject& object)
{
    OV::cOVVector3 centre = object.mPosition;
    cGameObject::GetClosestNavPosition(centre, &object);
    const float radius = FootprintRadius(object);
    // Set first so that the creature's nearest navigable place is the answer when there is no
    // navigation. The ring starts outside the footprint: a radius of 2 searches from 3 to 5.
    out = centre;
    if (IObjectNavigation* navigation = cGameSimulator::GetCurrentNavigation())
        navigation->RandomNavPointInRing(object, centre, radius + 1.0f, radius + 3.0f, out);
}

void GetCrystalDropPositionToward(OV::cOVVector3& out, const cGameObject& object, const OV::cOVVector3& point)
{
    const OV::cOVVector3 offset = Sub(point, object.mPosition);
    // The small term keeps the root above zero, so a point exactly at the object gives a zero
    // direction instead of a division by zero.
    const float length = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z + 1.0e-8f);
    const OV::cOVVector3 direction = {offset.x / length, offset.y / length, offset.z / length};
    // A close point only sets the direction: with a footprint of 1 and a point 2 away the ray
    // still runs 4, while a point 10 away is aimed at directly.
    const float distance = std::max(FootprintRadius(object) + 3.0f, length);
    out = object.mPosition;
    if (IObjectNavigation* navigation = cGameSimulator::GetCurrentNavigation())
        navigation->RaycastNav(object, object.mPosition, direction, distance, out);
}

// Encodes the level as a group of four in the tens and a place from 1 to 4 in the units: 2 gives
// 12, 4 gives 14, 5 gives 21. Tuning may then add an offset.
uint32_t PickCrystalLevel(const OV::CrystalTuning& tuning, int32_t level)
{
    uint32_t q = uint32_t(level) / 4;
    uint32_t r = uint32_t(level) % 4;
    q += 1;
    // A multiple of four closes its group instead of opening the next: 8 first gives 3 and 0, and
    // is turned into 2 and 4, so 24.
    if (r == 0) {
        q -= 1;
        r = 4;
    }
    const uint32_t base = 10 * q + r;
    const float x = cGameSimulator::RandomFloat();
    const OV::CrystalLevel* levels = tuning.mCrystalLevel.Get();
    float sum = 0.0f;
    for (uint32_t i = 0; levels && i < tuning.mCrystalLevelCount; ++i) {
        sum += levels[i].mProbability;
        if (sum > x)
            return base + uint32_t(levels[i].mOffset);
    }
    // Reached when there are no entries or the probabilities add up to less than the draw; what is
    // missing from 1 is the chance of no offset.
    return base;
}

bool PickCrystalNoun(const OV::CrystalTuning& tuning, uint32_t encodedLevel, uint32_t& outNounSlot)
{
    const OV::CrystalDropDef* drops = tuning.mCrystal.Get();
    float total = 0.0f;
    auto fits = [&](const OV::CrystalDropDef& d) {
        return int64_t(d.mMinLevel) <= int64_t(encodedLevel) && int64_t(encodedLevel) <= int64_t(d.mMaxLevel);
    };
    for (uint32_t i = 0; drops && i < tuning.mCrystalCount; ++i)
        if (fits(drops[i]))
            total += float(drops[i].mWeight);
    if (total <= 0.0f)
        return false;
    const float x = cGameSimulator::RandomFloat();
    float sum = 0.0f;
    for (uint32_t i = 0; i < tuning.mCrystalCount; ++i) {
        if (!fits(drops[i]))
            continue;
        sum += float(drops[i].mWeight) / total;
        if (sum > x) {
            outNounSlot = drops[i].mpNoun.Offset();
            return true;
        }
    }
    return false;
}

// A fifth of the chance, raised by the killer's attribute: 100 gives 20, and an attribute value of
// 0.5 makes it 30. A killer that is gone or has no attributes leaves the 20.
float CrystalDropPercent(int32_t chance, uint32_t killerHandle)
{
    float percent = float(chance) * 0.2f;
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    cGameObject* killer = simulator ? simulator->FindObject(killerHandle) : nullptr;
    if (killer && killer->mAttributeData)
        percent *= 1.0f + killer->mAttributeData->GetValue(kCrystalFindAttribute);
    return percent;
}

bool RollCrystalDrop(const OV::CrystalTuning& tuning, int32_t level, OV::tarnCrystal& out, int32_t chance,
                     uint32_t killerHandle)
{
    if (level < 2)
        return false;
    const float percent = CrystalDropPercent(chance, killerHandle);
    const uint32_t draw = cGameSimulator::RandomIntCurrent(100);
    // The cast drops the fraction: a chance of 7 gives 1.4, which counts as 1, and a chance of 4
    // gives 0.8, which counts as 0 and refuses each draw.
    if (int64_t(draw) >= int64_t(percent))
        return false;
    out = OV::tarnCrystal{};
    const uint32_t encoded = PickCrystalLevel(tuning, level);
    out.mTarnCrystal_level = uint16_t(encoded);
    uint32_t noun = 0;
    // out already holds the level here, so callers may use it only when the result is true.
    if (!PickCrystalNoun(tuning, encoded, noun))
        return false;
    out.mTarnCrystal_crystalNoun.SetOffset(noun);
    return true;
}

bool RollCrystalDrop(int32_t level, OV::tarnCrystal& out, int32_t chance, uint32_t killerHandle)
{
    OV::cAssetLock lock;
    const auto* tuning =
        static_cast<const OV::CrystalTuning*>(OV::AssetCatalog::LockForRead(OV::gCrystalTuningRef, lock));
    // The roll is finished before the release, because tuning points into the locked asset. Tuning
    // that cannot be read means no drop.
    const bool dropped = tuning && RollCrystalDrop(*tuning, level, out, chance, killerHandle);
    lock.Release();
    return dropped;
}

uint32_t DropRandomCrystal(const OV::CrystalTuning& tuning, int32_t level, int32_t chance, uint32_t dropperHandle,
                           uint32_t killerHandle)
{
    OV::tarnCrystal crystal{};
    if (!RollCrystalDrop(tuning, level, crystal, chance, killerHandle))
        return 0;
    const cGameObject* dropper = cGameSimulator::FindCurrentObject(dropperHandle);
    if (!dropper)
        return 0;
    OV::cOVVector3 to{};
    GetCrystalDropPositionNear(to, *dropper);
    const cGameObject* spawned = SpawnCrystal(crystal, dropper->mPosition, to);
    return spawned ? spawned->mHandle : 0;
}

uint32_t DropRandomCrystal(int32_t level, int32_t chance, uint32_t dropperHandle, uint32_t killerHandle)
{
    OV::cAssetLock lock;
    const auto* tuning =
        static_cast<const OV::CrystalTuning*>(OV::AssetCatalog::LockForRead(OV::gCrystalTuningRef, lock));
    const uint32_t handle = tuning ? DropRandomCrystal(*tuning, level, chance, dropperHandle, killerHandle) : 0;
    lock.Release();
    return handle;
}

void BuildCrystalPickedUpMessage(uint32_t slot, uint32_t assetId, uint32_t colour, uint32_t level,
                                 uint8_t (&out)[kCrystalMessageSize])
{
    std::memset(out, 0, sizeof out);
    PutU32(out + 1, slot);
    PutU32(out + 5, assetId);
    PutU32(out + 13, colour);
    PutU32(out + 17, level);
}

// Byte 0 tells the messages apart: 2 for a drag that worked, 3 for one that did not, while the
// picked-up message leaves it 0. The slots lie at 21 and 25, past the fields that message uses.
void BuildCrystalDragResult(bool success, uint32_t source, uint32_t destination, uint8_t (&out)[kCrystalMessageSize])
{
    std::memset(out, 0, sizeof out);
    out[0] = success ? 2 : 3;
    PutU32(out + 21, source);
    PutU32(out + 25, destination);
}

bool ReadCrystalDragRequest(const uint8_t* record, size_t size, cCrystalDragRequest& out)
{
    if (!record || size < kCrystalDragRecordSize)
        return false;
    out.mSource = Zo::IO::LoadLittle32(record);
    out.mAction = Zo::IO::LoadLittle32(record + 4);
    for (int i = 0; i < 3; ++i) {
        // The bits are copied unchanged, so infinities and values that are not numbers come
        // through; ApplyCrystalDrag tests for them before it uses the point.
        const uint32_t bits = Zo::IO::LoadLittle32(record + 8 + 4 * i);
        std::memcpy(&out.mPoint[i], &bits, sizeof bits);
    }
    out.mDestination = Zo::IO::LoadLittle32(record + 20);
    return true;
}

// Swaps the two slots' noun and level, so a crystal at the destination goes back to the source.
// Nothing is sent or recomputed here. Source and destination may be the same slot, which then
// stays as it was.
eCrystalMove MoveCrystal(cSimPlayer& player, uint32_t source, uint32_t destination)
{
    if (!HasCrystal(player, source) || destination >= kCrystalSlotCount)
        return eCrystalMove::kRefused;
    if (!IsCrystalSlotUnlocked(destination, player))
        return eCrystalMove::kLocked;
    OV::tarnCrystal* crystals = Crystals(player);
    OV::tarnCrystal& from = crystals[source];
    OV::tarnCrystal& to = crystals[destination];
    // Copied before the destination is overwritten, or its crystal would be lost in the swap.
    const OV::AssetSlot noun = to.mTarnCrystal_crystalNoun;
    const uint16_t level = to.mTarnCrystal_level;
    to.mTarnCrystal_crystalNoun = from.mTarnCrystal_crystalNoun;
    to.mTarnCrystal_level = from.mTarnCrystal_level;
    from.mTarnCrystal_crystalNoun = noun; // null when the destination was empty
    from.mTarnCrystal_level = noun.IsNull() ? 0 : level;
    return eCrystalMove::kMoved;
}

// Carries out one drag request. Each outcome is answered except a locked destination, which
// returns without a message. The source is checked here for all actions, before the action itself
// is looked at.
void ApplyCrystalDrag(cSimPlayer& player, const uint8_t* record, size_t size)
{
    cCrystalDragRequest request{};
    if (!ReadCrystalDragRequest(record, size, request)) {
        SendDragResult(player, false, 0, 0);
        return;
    }
    const uint32_t source = request.mSource;
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    const bool hasCreature = simulator && simulator->FindObject(player.mCurrentCreatureId);
    // The drop branch below uses the creature without testing it again and relies on this check.
    if (!hasCreature || !HasCrystal(player, source)) {
        SendDragResult(player, false, source, 0);
        return;
    }
    if (request.mAction == kDropAtCreature || request.mAction == kDropTowardPoint) {
        // The point comes from the message: one that is not a number gives no place to aim at.
        if (request.mAction == kDropTowardPoint &&
            !(std::isfinite(request.mPoint[0]) && std::isfinite(request.mPoint[1]) && std::isfinite(request.mPoint[2]))) {
            SendDragResult(player, false, source, 0);
            return;
        }
        const cGameObject* creature = cGameSimulator::FindCurrentObject(player.mCurrentCreatureId);
        OV::cOVVector3 to{};
        if (request.mAction == kDropAtCreature)
            GetCrystalDropPositionNear(to, *creature);
        else
            GetCrystalDropPositionToward(to, *creature, {request.mPoint[0], request.mPoint[1], request.mPoint[2]});
        // A crystal that cannot be spawned stays in its slot rather than being lost.
        if (!SpawnCrystal(Crystals(player)[source], creature->mPosition, to)) {
            SendDragResult(player, false, source, 0);
            return;
        }
        // Emptied only after the spawn, which reads the crystal through a reference to this slot.
        EmptySlot(player, source);
        RecomputeCrystalGrid(player);
        SendDragResult(player, true, source,
                       request.mAction == kDropAtCreature ? kDropDestination : request.mDestination);
        return;
    }
    if (request.mAction != kMoveToSlot) {
        SendDragResult(player, false, 0, 0);
        return;
    }
    switch (MoveCrystal(player, source, request.mDestination)) {
    case eCrystalMove::kLocked:
        return;
    case eCrystalMove::kRefused:
        SendDragResult(player, false, source, 0);
        return;
    case eCrystalMove::kMoved:
        SendDragResult(player, true, source, request.mDestination);
        RecomputeCrystalGrid(player);
        return;
    }
}
