/*
 * Reads and writes the binary record of a map description and keeps a map source in step with it.
 * The create hook builds a map info and registers it under the map's id; the release hook
 * registers null under that id. Both find the source through a function held in a shared slot, and
 * do nothing while the slot is empty or gives no source.
 */
#include "effects/resources/MapDescription.h"

#include "effects/ComponentRegistry.h"
#include "effects/IMapInfo.h"
#include "effects/resources/MapInfo.h"

namespace Plexa
{

cDescription* ReadMapDescription(cStreamReader& in, uint32_t)
{
    auto* map = new MapDescription;
    map->AddRef();
    map->mMapId = in.U64();
    map->mFlags = in.U32() & MapDescription::kFlagMask;
    map->mMapType = in.U8();
    map->mImageId = in.U64();
    in.Raw(map->mBounds, 4);
    map->mChannel = in.U8();
    map->mOperation = in.U8();
    // No count is stored: the arrays' own sizes set how many ids and constants follow, so resizing
    // either one changes the record layout for reader and writer alike.
    for (uint64_t& id : map->mInputIds)
        id = in.U64();
    for (float(&constant)[4] : map->mInputConstants)
        in.Raw(constant, 4);
    if (!in.Ok()) {
        map->Release();
        return nullptr;
    }
    return map;
}

bool WriteMapDescription(const cDescription& description, cStreamWriter& out)
{
    const auto* map = dynamic_cast<const MapDescription*>(&description);
    if (!map)
        return false;
    out.U64(map->mMapId);
    // Masked here as in the reader, so bits outside the mask that were set in memory don't reach
    // the record.
    out.U32(map->mFlags & MapDescription::kFlagMask);
    out.U8(uint8_t(map->mMapType));
    out.U64(map->mImageId);
    out.Raw(map->mBounds, 4);
    out.U8(map->mChannel);
    out.U8(map->mOperation);
    for (uint64_t id : map->mInputIds)
        out.U64(id);
    for (const float(&constant)[4] : map->mInputConstants)
        out.Raw(constant, 4);
    return out.Ok();
}

MapSourceOfManager& MapSourceSlot()
{
    // Returned by reference, so the same call serves to install the function and to read it.
    static MapSourceOfManager source = nullptr;
    return source;
}

void RegisterMapDescription(cDescription* description, cEffectsManager* manager)
{
    auto* map = dynamic_cast<MapDescription*>(description);
    IMapSource* source = MapSourceSlot() ? MapSourceSlot()(manager) : nullptr;
    if (!map || !source)
        return;
    IMapInfo* info = CreateMapInfo(*map, source);
    if (!info)
        return;
    source->RegisterMap(map->mMapId, info);
    // Gives back the creation reference only after registering, so the info stays valid throughout
    // the call. From then on it lives by whatever reference the source holds.
    info->Release();
}

void ReleaseMapDescription(cDescription* description, cEffectsManager* manager)
{
    auto* map = dynamic_cast<MapDescription*>(description);
    IMapSource* source = MapSourceSlot() ? MapSourceSlot()(manager) : nullptr;
    // The entry is found by id alone, so mMapId must not change between the create and release
    // hooks.
    if (map && source)
        source->RegisterMap(map->mMapId, nullptr);
}

void RegisterMapDescriptionType()
{
    ResourceDescriptionTypeRegistration& entry = ResourceDescriptionTypes()[MapDescription::kResourceType];
    entry.readDescription = &ReadMapDescription;
    entry.writeDescription = &WriteMapDescription;
    entry.minVersion = entry.maxVersion = MapDescription::kVersion;
    entry.createHook = &RegisterMapDescription;
    entry.releaseHook = &ReleaseMapDescription;
}

} // namespace Plexa
