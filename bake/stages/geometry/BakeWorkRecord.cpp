/*
 * Pools override sets for a bake work record and tears that record down. Adding a set looks it up
 * by content hash, confirms with a full comparison, and yields an index into the record's set
 * list, so equal sets share one slot. Reset drops the references and instances the record holds
 * and returns its fields to empty, and the destructor runs the same path.
 */
#include "bake/stages/geometry/BakeWorkRecord.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "app/kernel/IJobManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/render/MeshData.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/world/IEditorModelWorld.h"

#include <algorithm>
#include <cstring>

namespace BakeStagesPath {

namespace {
constexpr uint16_t kUnhashedDataId = 512;
}

cBakeOverrideSet::~cBakeOverrideSet()
{
    for (cTexture*& texture : mTextures)
        TexturePtrAssign(texture, nullptr);
}

// Items are hashed in list order, so the same items in another order normally give another hash.
// An empty payload adds only its id.
uint32_t cBakeOverrideSet::Hash() const
{
    uint32_t hash = Zo::StdC::kFNV1OffsetBasis;
    for (const sBakeOverrideItem& item : mItems)
    {
        // Low byte first, whatever the host's byte order: id 512 is fed in as 0, 2.
        const uint8_t id[2] = {uint8_t(item.mId & 0xFF), uint8_t(item.mId >> 8)};
        hash = Zo::StdC::FNV1Hash(id, sizeof(id), hash);
        // Sets differing only in this id's payload hash alike; Equals still compares that payload
        // and keeps them apart.
        if (item.mId != kUnhashedDataId && !item.mData.empty())
            hash = Zo::StdC::FNV1Hash(item.mData.data(), item.mData.size(), hash);
    }
    return hash;
}

bool cBakeOverrideSet::Equals(const cBakeOverrideSet& other) const
{
    if (mItems.size() != other.mItems.size())
        return false;
    for (size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i].mId != other.mItems[i].mId || mItems[i].mData != other.mItems[i].mData)
            return false;
    return true;
}

cBakeWorkRecord::~cBakeWorkRecord()
{
    Reset();
}

int32_t cBakeWorkRecord::AddOverrideSet(cBakeOverrideSet* set)
{
    const uint32_t hash = set->Hash();
    const auto [first, last] = mOverrideSetIndex.equal_range(hash);
    // A matching hash is only a candidate, so each one is compared in full.
    for (auto it = first; it != last; ++it)
        if (mOverrideSets[size_t(it->second)]->Equals(*set))
            return it->second;
    const int32_t index = int32_t(mOverrideSets.size());
    // Only a newly stored set gains a reference, which Reset releases; for a duplicate, the
    // caller's set is not retained.
    set->AddRef();
    mOverrideSets.push_back(set);
    mOverrideSetIndex.emplace(hash, index);
    return index;
}

void cBakeWorkRecord::Reset()
{
    // A job not yet run is cancelled: its steps would reach a record that has moved on.
    if (mpJob)
    {
        mpJob->Cancel(false);
        mpJob->Release();
    }
    mpJob = nullptr;
    for (EditorInstance* instance : mRenderObjects)
        if (instance && instance->mpOwner)
            instance->mpOwner->FreeInstance(instance);
    mRenderObjects.clear();
    for (cMeshData* mesh : mMeshes)
        if (mesh)
            mesh->Release();
    mMeshes.clear();
    mPlacements.clear();
    mCastShadows.clear();
    mSkinned.clear();
    for (tBakeMaterialTable& table : mMaterialTables)
        for (sBakeMaterialEntry& entry : table)
            if (entry.mpMaterial)
                entry.mpMaterial->Release();
    mMaterialTables.clear();
    for (cBakeOverrideSet* set : mOverrideSets)
        set->Release();
    mOverrideSets.clear();
    mOverrideSetIndex.clear();
    mAttachments.clear();
    mSecondAttachments.clear();
    mbHasRepresentative = false;
    mRepresentative = 0;
    mRepresentativeFactor = 0;
    mDisplayName.clear();
    mZprPath.clear();
    if (mpOutput)
        mpOutput->Release();
    mpOutput = nullptr;
    mOutputList.clear();
    // The callback sees emptied lists, but mKey and the counters below still hold their old
    // values.
    if (mReleaseModel)
        mReleaseModel(*this);
    mReleaseModel = nullptr;
    mKey = {};
    mProgress = 0;
    mMinPartSize = 0;
    mEntryFlags = 0;
    mMeshItemTotal = 0;
}

} // namespace BakeStagesPath
