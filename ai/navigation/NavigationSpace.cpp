/*
 * Owns one kit space and the bytes of the nav-mesh loaded into it. The byte image doubles as the
 * loaded flag: a refused record clears it, so HasData is true only while the kit holds a record.
 * Both loaders unload first, so a failed load never leaves the previous mesh in place.
 */
#include "ai/navigation/NavigationSpace.h"

#include "ai/physics/PhysXSDKHolder.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "simulator/assets/AssetReader.h"

namespace np = compat::navpower;

namespace Navigation {

cNavigationSpace::cNavigationSpace() : mSpace(np::CreateSpace()) {}

cNavigationSpace::~cNavigationSpace()
{
    // The record and links must go while the space still exists.
    Unload();
    if (mSpace.IsValid())
        np::DestroySpace(mSpace);
}

bool cNavigationSpace::LoadRecord(const void* data, size_t size)
{
    Unload();
    if (!data || size == 0 || !mSpace.IsValid())
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The kit receives the copy's address and RemoveResource needs the same one later, so mImage
    // must not be resized or reassigned while loaded.
    mImage.assign(bytes, bytes + size);
    if (!np::AddResource(mSpace, mImage.data(), mImage.size()))
    {
        mImage.clear();
        return false;
    }
    return true;
}

bool cNavigationSpace::LoadLevelNavigation(OV::cAsset* level, IDatabase* database)
{
    Unload();
    Zo::ResourceKey key{};
    {
        OV::tAssetReader<OV::Level> reader(level);
        if (!reader.Get())
            return false;
        key = reader.Get()->mNavMeshKey;
    }
    if (key.mType != np::kNavMeshResourceType)
        return false;
    std::vector<uint8_t> bytes;
    if (!OV::cPhysXSDKHolder::ReadRecordBytes(key, database, bytes))
        return false;
    return LoadRecord(bytes.data(), bytes.size());
}

void cNavigationSpace::AddLinks(const std::vector<np::LinkHandle>& links)
{
    mLinks.insert(mLinks.end(), links.begin(), links.end());
}

void cNavigationSpace::Unload()
{
    for (const np::LinkHandle& link : mLinks)
        np::DestroyLink(link);
    mLinks.clear();
    if (mImage.empty())
        return;
    np::RemoveResource(mSpace, mImage.data());
    mImage.clear();
}

int32_t cNavigationSpace::LayerCount() const
{
    return HasData() ? np::SpaceLayerCount(mSpace) : 0;
}

} // namespace Navigation
