/*
 * Announces loot drops and object events to all players through one shared send helper, and puts
 * the dropped container into the level. A drop travels as ten words: one of them picks the noun to
 * create, and the whole block is then copied into the new object's loot data. The asset references
 * come from the shared loot list by fixed index. Crystal drops take a separate path that repeats
 * one roll per player.
 */
#include "simulator/components/LootDrops.h"

#include "data/descriptors/tables/LootComponent.h"
#include "data/descriptors/tables/ServerEvents.h"
#include "gameplay/IObjectManager.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/components/CrystalGrid.h"
#include "simulator/components/IGameMessageSender.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"

#include <cstring>
#include <iterator>

namespace OV {

namespace {

// The loot references used here, by their place in the loot component's list.
enum : uint32_t
{
    kPlainDropRef = 17,
    kGreenContainerRef = 18,
    kPurpleContainerRef = 19,
    kWhiteContainerRef = 20,
    kLootSpawnEventRef = 21,
};
// The container noun of each container kind.
constexpr uint32_t kContainerRefs[] = {kWhiteContainerRef, kGreenContainerRef, kPlainDropRef, kPurpleContainerRef};
// The loot data's own words that come before the drop description.
constexpr size_t kLootDropOffset = 4 * sizeof(uint32_t);
// The copy in SpawnLootDrop writes 40 bytes from byte 16 on, so the loot data must be at least 56
// bytes long; a smaller record stops the build here.
static_assert(kLootDropOffset + kLootDropWords * sizeof(uint32_t) <= sizeof(cLootData));

void SendToEveryPlayer(const ServerEvent& event)
{
    // Without a message sender the event is dropped silently, and callers are not told.
    if (IGameMessageSender* sender = GetGameMessageSender())
        sender->SendServerEvent(event, 255);
}

} // namespace

void SendObjectServerEvent(const cGameObject& object, const cAsset* eventAsset, int32_t value)
{
    ServerEvent event{};
    event.mAsset.SetOffset(AssetCatalog::SlotOf(eventAsset));
    event.mObjectId = object.mHandle;
    event.mTextValue = value;
    SendToEveryPlayer(event);
}

// The announcement goes out before any check, so a null result does not mean that the players saw
// nothing.
cGameObject* SpawnLootDrop(const cOVVector3& position, const uint32_t (&drop)[kLootDropWords])
{
    ServerEvent event{};
    event.mAsset.SetOffset(AssetCatalog::SlotOf(AssetCatalog::AssetOf(gLootRefs[kLootSpawnEventRef])));
    event.mPosition = position;
    SendToEveryPlayer(event);

    const uint32_t kind = drop[kLootDropContainerKindWord];
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    // The kind is unsigned, so this one comparison also turns away negative values stored in the
    // word. Kind 1 picks entry 1 of the table, reference 18; kind 4 is already out of range.
    if (kind >= std::size(kContainerRefs) || !simulator)
        return nullptr;
    Gameplay::cObjectCreateRequest request;
    request.mNoun = AssetCatalog::AssetOf(gLootRefs[kContainerRefs[kind]]);
    if (!request.mNoun)
        return nullptr;
    request.mPosition[0] = position.x;
    request.mPosition[1] = position.y;
    request.mPosition[2] = position.z;
    cGameObject* object = simulator->GetOwner()->CreateObject(request);
    if (!object || !object->mLootData)
        return nullptr;
    // drop is a reference to an array, so sizeof gives the full 40 bytes; as a plain pointer
    // parameter it would give only the pointer's size.
    std::memcpy(static_cast<uint8_t*>(object->mLootData) + kLootDropOffset, drop, sizeof drop);
    return object;
}

uint32_t DropCrystalForEachPlayer(int32_t level, int32_t chance, uint32_t dropperHandle, uint32_t killerHandle)
{
    uint8_t players[256];
    // Only the count is used, not the indices: three players mean three rolls with the same
    // arguments, and each result replaces the one before.
    const uint32_t count = cGameSimulator::ListCurrentPlayerIndices(players, sizeof players, false);
    uint32_t handle = 0;
    for (uint32_t i = 0; i < count; ++i)
        handle = DropRandomCrystal(level, chance, dropperHandle, killerHandle);
    return handle;
}

} // namespace OV
