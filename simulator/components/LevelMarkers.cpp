/*
 * Loads a level's chosen marker sets and turns their markers into animators, game objects and
 * spawn points, keeping a list of what it made so that ClearLevel can undo it. LoadLevel reads all
 * the sets, lets SelectMarkersets choose, then holds each chosen set before PlaceMarker runs over
 * its markers. The marker map and the created objects point straight into those records, so the
 * holds must last until the objects are destroyed.
 */
#include "simulator/components/LevelMarkers.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "data/descriptors/level/MarkersetSelection.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "gameplay/IObjectManager.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/components/Animators.h"
#include "simulator/components/NounHelpers.h"
#include "simulator/components/RotationMath.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"

namespace OV {

namespace {

// The record of an asset, read-locked only for the look: the holds keep it afterwards.
template <class T>
T* RecordOf(cAsset* asset)
{
    if (!asset)
        return nullptr;
    cAssetLock lock;
    auto* record = static_cast<T*>(asset->LockForRead(lock));
    lock.Release();
    return record;
}

uint32_t ForcedGroupFromProperties()
{
    uint32_t group = 0;
    cPropertyList::GetKeyInstance(gAppServiceTable.mAppPropertyList, cLevelMarkers::kForcedGroupPropertyId, group);
    return group;
}

} // namespace

// Each call adds one hold and one list entry, even for an asset already held. A noun placed by
// three markers is held three times, and ClearLevel takes the three holds off again.
void cLevelMarkers::Hold(cAsset* asset)
{
    ++asset->mHolds;
    mHeld.push_back(asset);
}

bool cLevelMarkers::LoadLevel(cAsset* level, uint32_t seed, uint32_t conditions, cGameSimulator& simulator)
{
    return LoadLevel(level, seed, conditions, ForcedGroupFromProperties(), simulator);
}

bool cLevelMarkers::LoadLevel(cAsset* level, uint32_t seed, uint32_t conditions, uint32_t forcedGroup,
                              cGameSimulator& simulator)
{
    // Must precede the assignment of mSimulator, because clearing uses the old simulator to
    // destroy the old objects and then nulls the pointer.
    ClearLevel();
    mSimulator = &simulator;
    Level* record = RecordOf<Level>(level);
    if (!record)
        return false;
    Hold(level);
    std::vector<cAsset*> assets;
    std::vector<Markerset*> sets;
    const LevelMarkerset* entries = record->mMarkersets.Get();
    for (uint32_t i = 0; entries && i < record->mMarkersetsCount; ++i)
    {
        cAsset* asset = AssetCatalog::AssetAt(entries[i].mMarkersetAsset.Offset());
        // Both lists grow together, null entries included, so an index from SelectMarkersets fits
        // either one.
        assets.push_back(asset);
        sets.push_back(RecordOf<Markerset>(asset));
    }
    for (uint32_t index : SelectMarkersets(sets, seed, conditions, forcedGroup))
    {
        Hold(assets[index]);
        mLoadedSets.push_back(assets[index]);
        // Dereferenced without a test: the selection must return only indices of sets that could
        // be read.
        const Markerset& set = *sets[index];
        const cTarnMarker* markers = set.mMarkers.Get();
        for (uint32_t m = 0; markers && m < set.mMarkersCount; ++m)
            PlaceMarker(markers[m], set, int32_t(m), simulator);
    }
    return true;
}

void cLevelMarkers::PlaceMarker(const cTarnMarker& marker, const Markerset& set, int32_t index,
                                cGameSimulator& simulator)
{
    // Entered before any of the skips below, so FindMarker also finds markers that produced no
    // object.
    mMarkers[marker.mMarkerId] = &marker;
    if (marker.mIgnoreOnPC)
        return;
    if (const cAnimatorData* animator = marker.mAnimatorData.Get())
    {
        // A handle of 0 means that no animator was made and is not recorded.
        if (const uint32_t handle = AnimatorSystem::CreateAnimator(animator))
            mAnimators.push_back(handle);
        return;
    }
    cAsset* noun = AssetCatalog::AssetAt(marker.mNounDef.Offset());
    const Noun* nounRecord = RecordOf<Noun>(noun);
    if (!nounRecord)
        return;
    Hold(noun);
    Gameplay::cObjectCreateRequest request;
    request.mNoun = noun;
    request.mPosition[0] = marker.mPos.x;
    request.mPosition[1] = marker.mPos.y;
    request.mPosition[2] = marker.mPos.z;
    EulerDegreesToQuaternion(request.mOrientation, marker.mRotDegrees.x, marker.mRotDegrees.y, marker.mRotDegrees.z);
    request.mScale = marker.mScale;
    request.mHasCollision = marker.mCreateWithCollision;
    request.mVisible = marker.mVisible;
    request.mMarkerId = marker.mMarkerId;
    request.mMarkerset = &set;
    request.mMarkerIndex = index;
    // The object is handed the marker itself, not a copy, which is one reason the set has to stay
    // held.
    request.mCreateData = &marker;
    // The spawn point is added before the object is made and does not depend on its creation
    // succeeding.
    if (IsTeamSpawnPointNoun(*nounRecord))
        simulator.AddSpawnPoint(request.mPosition, request.mOrientation, uint32_t(nounRecord->mSpawnTeamId));
    Gameplay::IObjectManager* objects = simulator.GetOwner();
    if (cGameObject* object = objects ? objects->CreateObject(request) : nullptr)
        mObjects.push_back(object->mHandle);
}

void cLevelMarkers::ClearLevel()
{
    // The call takes no handles, so it is made only if this level created at least one animator.
    if (!mAnimators.empty())
        AnimatorSystem::FreeAllAnimators();
    mAnimators.clear();
    if (mSimulator)
        if (Gameplay::IObjectManager* objects = mSimulator->GetOwner())
            for (uint32_t handle : mObjects)
                if (objects->FindObject(handle))
                    objects->DestroyObject(handle);
    mObjects.clear();
    mMarkers.clear();
    mLoadedSets.clear();
    // Comes after the objects are destroyed, because until then they may still point into the held
    // records.
    for (cAsset* asset : mHeld)
        --asset->mHolds;
    mHeld.clear();
    mSimulator = nullptr;
}

const cTarnMarker* cLevelMarkers::FindMarker(uint32_t markerId) const
{
    const auto found = mMarkers.find(markerId);
    return found == mMarkers.end() ? nullptr : found->second;
}

} // namespace OV
