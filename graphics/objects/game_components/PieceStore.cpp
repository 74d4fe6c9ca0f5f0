/*
 * Keeps the placements of split pieces in one pool per group, each record pairing a local
 * transform with the shared base. Acquire hands out a slot, and callers pass the same group and
 * slot to Place and Give. A placement is worked out again whenever its local transform or the base
 * changes. Piece sources hold a reference to the store, so it lives at least as long as they do.
 */
#include "graphics/objects/game_components/PieceStore.h"

#include <algorithm>

namespace GameComponents
{

cPieceStore::cPieceStore() : mPlacements(new OV::PlacementSet)
{
    mPlacements->AddRef();
}

cPieceStore::~cPieceStore()
{
    mPlacements->Release();
}

int32_t cPieceStore::Acquire(int32_t group, const Transform& transform, int32_t flags)
{
    // The group is used directly as the pool index, so group 3 on an empty set creates pools 0 to
    // 3.
    if (group < 0)
        return -1;
    std::vector<OV::PlacementPool>& pools = mPlacements->mPools;
    if (pools.size() < size_t(group) + 1)
        pools.resize(size_t(group) + 1);
    OV::TransformPair pair;
    pair.mInherit = flags;
    pair.mLocal.Copy(transform);
    pair.Update(mBase);
    return pools[size_t(group)].Add(pair);
}

bool cPieceStore::Give(int32_t group, int32_t slot)
{
    if (group < 0 || size_t(group) >= mPlacements->mPools.size())
        return false;
    return mPlacements->mPools[size_t(group)].Remove(slot);
}

void cPieceStore::Place(int32_t group, int32_t slot, const Transform& transform)
{
    if (group < 0 || size_t(group) >= mPlacements->mPools.size())
        return;
    std::vector<OV::PlacementRecord>& records = mPlacements->mPools[size_t(group)].Records();
    // Ignores slots that are out of range or free. A slot given back may be taken by another
    // piece, so callers must stop using it after Give.
    if (slot < 0 || size_t(slot) >= records.size() || records[size_t(slot)].mLink != OV::PlacementRecord::kInUse)
        return;
    OV::TransformPair& pair = records[size_t(slot)].mPair;
    pair.mLocal.Assign(transform);
    pair.Update(mBase);
}

void cPieceStore::SetBase(const Transform& base)
{
    // The base is stored first because the updates below read it. Free records are skipped, since
    // Acquire applies the current base when it fills one.
    mBase.Assign(base);
    for (OV::PlacementPool& pool : mPlacements->mPools)
        for (OV::PlacementRecord& record : pool.Records())
            if (record.mLink == OV::PlacementRecord::kInUse)
                record.mPair.Update(mBase);
}

bool cPieceStore::HoldsPieces() const
{
    return std::any_of(mPlacements->mPools.begin(), mPlacements->mPools.end(),
                       [](const OV::PlacementPool& pool) { return pool.LiveCount() > 0; });
}

cPieceSource::cPieceSource(cPieceStore* store, std::set<int32_t> groups, const float pivot[3])
    : mStore(store), mGroups(std::move(groups)), mPivot{pivot[0], pivot[1], pivot[2]}
{
    if (mStore)
        mStore->AddRef();
}

cPieceSource::~cPieceSource()
{
    if (mStore)
        mStore->Release();
}

cPieceSource* FindPieceSource(void* object)
{
    // The pointer must have been an IRefCount pointer when it became void, as this cast does no
    // adjustment. The result carries no added reference.
    auto* counted = dynamic_cast<cPieceSource*>(static_cast<Zo::COM::IRefCount*>(object));
    return counted ? counted->Cast(cPieceSource::kInterfaceId) : nullptr;
}

} // namespace GameComponents
