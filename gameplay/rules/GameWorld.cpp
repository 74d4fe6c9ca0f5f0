/*
 * Decides which parts of a loaded level exist as live objects and which wait as small dormant
 * records. Loading turns markers into objects at once or into records with a leaf in a sphere
 * tree; each UpdateActivation pass then stamps what the six planes and the sphere reach,
 * re-creates the reached records and turns unreached objects that allow it back into records. Live
 * and dormant leaves may share one tree, so a category bit tells them apart. Init has to run
 * before a level is loaded, and asset holds keep the marker data that records and lookups point
 * into.
 */
#include "gameplay/rules/GameWorld.h"
#include "ai/director/ILevelDirector.h"
#include "gameplay/rules/CombatData.h"
#include "gameplay/rules/LootItem.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "data/descriptors/level/MarkersetSelection.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "data/descriptors/tables/LootComponent.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "gameplay/GameplayTuning.h"
#include "gameplay/rules/ObjectGeometry.h"
#include "gameplay/rules/ObjectKinds.h"
#include "gameplay/rules/ObjectManager.h"
#include "gameplay/rules/Spawning.h"
#include "gameplay/rules/SphereTree.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/components/Animators.h"
#include "simulator/components/Interactable.h"
#include "simulator/components/LevelMarkers.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>

namespace Gameplay {

namespace {

// The record of an asset, read-locked only for the look: the world's holds keep it afterwards.
template <class T>
T* RecordOf(OV::cAsset* asset)
{
    if (!asset)
        return nullptr;
    OV::cAssetLock lock;
    auto* record = static_cast<T*>(asset->LockForRead(lock));
    // The pointer outlives the lock, so a caller that keeps it has to raise the asset's hold
    // count.
    lock.Release();
    return record;
}

bool AppBool(uint32_t id)
{
    const cDirectPropertyList* properties = gAppServiceTable.mAppPropertyList;
    return properties && properties->GetBool(id);
}

uint32_t ForcedGroup()
{
    uint32_t group = 0;
    cPropertyList::GetKeyInstance(gAppServiceTable.mAppPropertyList, OV::cLevelMarkers::kForcedGroupPropertyId, group);
    return group;
}

// The loot data's item block: from its id up to its rarity.
static_assert(kLootItemOffset == offsetof(OV::cLootData, mLootItem_id));
// Runs from the item id through the end of the rarity and is copied as one block by Deactivate and
// Reactivate. Members added between the two grow the block, and the assert below stops it
// outgrowing the record's buffer.
constexpr size_t kLootItemBytes = offsetof(OV::cLootData, mLootItem_rarity) + sizeof(int32_t) - kLootItemOffset;
static_assert(kLootItemBytes <= sizeof(cInactiveObject::mLootItem));

// Stamps what a pass reaches: records onto the reactivation list, objects with the stamp.
class cActivationVisitor final : public ISphereTreeVisitor
{
public:
    cActivationVisitor(uint32_t stamp, uint32_t mask, IObjectManager* objects,
                       const std::function<cInactiveObject*(uint32_t)>& record,
                       std::vector<cInactiveObject*>& reactivation)
        : mStamp(stamp), mMask(mask), mObjects(objects), mRecord(record), mReactivation(reactivation)
    {
    }
    bool Visit(SphereTreeNode*, uint32_t userValue, uint32_t leafMask) override
    {
        // The leaf's mask says how to read userValue: as a record handle when kInactiveRecord is
        // set, otherwise as an object handle.
        if (leafMask & Category::kInactiveRecord) {
            cInactiveObject* record = mRecord(userValue);
            // The stamp test lets a record reached by both the volume and the sphere query be
            // listed once. The record bit is taken out of the mask before the category test, so
            // that only another category in common counts.
            if (record && record->mLastStamp != mStamp && (record->mCategory & mMask & ~Category::kInactiveRecord)) {
                record->mLastStamp = mStamp;
                mReactivation.push_back(record);
            }
            return true;
        }
        if (cGameObject* object = mObjects ? mObjects->FindObject(userValue) : nullptr)
            object->mActivationStamp = mStamp;
        return true;
    }

private:
    uint32_t mStamp;
    uint32_t mMask;
    IObjectManager* mObjects;
    // Held by reference, so the function object has to outlive the visitor. UpdateActivation keeps
    // it in a local std::function; a lambda passed directly would become a temporary that dies
    // after the constructor call.
    const std::function<cInactiveObject*(uint32_t)>& mRecord;
    std::vector<cInactiveObject*>& mReactivation;
};

IGameWorld* MakeGameWorld()
{
    return new cGameWorld();
}

} // namespace

cGameWorld::cGameWorld() = default;

cGameWorld::~cGameWorld()
{
    Destroy();
}

void cGameWorld::Init(bool client)
{
    // Runs while mClient still has its old value, which UnloadLevel uses to decide whether
    // animators are freed.
    Destroy();
    mClient = client;
    mActiveTree = SphereTree::Create(kTreeNodes);
    const bool separate = AppBool(client ? GameWorldProperty::kSeparateInactiveTreeClient
                                         : GameWorldProperty::kSeparateInactiveTreeServer);
    // With one shared tree both pointers are equal, which is why Destroy, UnloadLevel and
    // UpdateActivation compare them before handling a second tree.
    mInactiveTree = separate ? SphereTree::Create(kTreeNodes) : mActiveTree;
    // Allocated once at full size and not resized, so pointers to records stay valid until
    // Destroy.
    mRecords = std::make_unique<std::vector<cInactiveObject>>(kInactiveRecords);
    mFreeRecords.clear();
    mFreeRecords.reserve(kInactiveRecords);
    // Pushed from the highest index down, so TakeRecord, which pops the back, hands out index 0
    // first.
    for (uint32_t i = kInactiveRecords; i-- > 0;)
        mFreeRecords.push_back(i);
    mInactiveCount = 0;
    mMarkers.reserve(kInactiveRecords + 1);
    mReactivation.reserve(kInactiveRecords);
}

void cGameWorld::Destroy()
{
    // Comes first because unloading clears the trees and walks the records that are released
    // below.
    UnloadLevel();
    if (mInactiveTree && mInactiveTree != mActiveTree)
        SphereTree::Destroy(mInactiveTree);
    if (mActiveTree)
        SphereTree::Destroy(mActiveTree);
    mActiveTree = mInactiveTree = nullptr;
    mRecords.reset();
    mFreeRecords.clear();
    mInactiveCount = 0;
}

void cGameWorld::LoadLevel(OV::cAsset* level, uint32_t seedLow, uint32_t seedHigh)
{
    (void)seedHigh;
    LoadLevelWithFlags(level, seedLow, mConditionFlags);
}

void cGameWorld::LoadLevelWithFlags(OV::cAsset* level, uint32_t seed, uint32_t conditionFlags)
{
    mInactiveLivingCount = 0;
    // A level already loaded stays; UnloadLevel has to run before another is accepted.
    if (mLevel || !level || !mActiveTree)
        return;
    OV::Level* record = RecordOf<OV::Level>(level);
    if (!record)
        return;
    mLevel = level;
    // Each hold is matched by an entry in mHeld, through which ReleaseHolds gives it back.
    ++level->mHolds;
    mHeld.push_back(level);
    mMarkers.clear();
    std::vector<OV::cAsset*> assets;
    std::vector<OV::Markerset*> sets;
    const OV::LevelMarkerset* entries = record->mMarkersets.Get();
    for (uint32_t i = 0; entries && i < record->mMarkersetsCount; ++i) {
        OV::cAsset* asset = OV::AssetCatalog::AssetAt(entries[i].mMarkersetAsset.Offset());
        assets.push_back(asset);
        // Both lists are filled in step, even for a null asset, so that an index chosen by
        // SelectMarkersets fits either one. Only the chosen sets get a hold, in LoadMarkerset.
        sets.push_back(RecordOf<OV::Markerset>(asset));
    }
    for (uint32_t index : OV::SelectMarkersets(sets, seed, conditionFlags, ForcedGroup()))
        LoadMarkerset(assets[index], *sets[index]);
    // The level is populated: the director drops the spawn points its trigger areas enclose.
    if (ILevelDirector* director = mSimulator ? mSimulator->GetAIDirector() : nullptr)
        if (director->IsActive())
            director->PruneSpawnPoints();
}

void cGameWorld::LoadMarkerset(OV::cAsset* asset, const OV::Markerset& set)
{
    ++asset->mHolds;
    mHeld.push_back(asset);
    mLoadedSets.push_back(asset);
    mActivationDisabled =
        AppBool(mClient ? GameWorldProperty::kActivationDisabledClient : GameWorldProperty::kActivationDisabledServer);
    const OV::cTarnMarker* markers = set.mMarkers.Get();
    auto* objects = mSimulator ? dynamic_cast<cObjectManager*>(mSimulator->GetOwner()) : nullptr;
    for (uint32_t i = 0; markers && i < set.mMarkersCount; ++i) {
        const OV::cTarnMarker& marker = markers[i];
        // Entered before the filters below, so FindMarker also finds markers that are not placed;
        // when an id occurs twice, the later marker replaces the earlier.
        mMarkers[marker.mMarkerId] = &marker;
        if (marker.mIgnoreOnXBox && GetTuningBool(Tuning::kSkipIgnoreOnXBox))
            continue;
        // Client mode skips these markers even when the tuning flag is off.
        if (marker.mIgnoreOnPC && (GetTuningBool(Tuning::kSkipIgnoreOnPC) || mClient))
            continue;
        // On a client a marker with animator data becomes an animator only; it gets neither an
        // object nor a record.
        if (mClient && marker.mAnimatorData) {
            OV::AnimatorSystem::CreateAnimator(marker.mAnimatorData.Get());
            continue;
        }
        OV::cAsset* noun = marker.mNounDef ? OV::AssetCatalog::AssetAt(marker.mNounDef.Offset()) : nullptr;
        OV::tAssetReader<OV::Noun> reader(noun);
        const OV::Noun* nounRecord = reader.Get();
        const uint32_t type = NounTypeOf(nounRecord);
        if (!marker.mVisible && type == NounKind::kGroundKind)
            continue;
        // Spawn points outside client mode go to the level director first (the marker set's
        // place among the loaded ones is their owner value); one it refuses is not placed.
        if (!mClient && type == NounKind::kSpawnPoint && mSimulator) {
            ILevelDirector* director = mSimulator->GetAIDirector();
            if (director && director->IsActive() &&
                !director->RegisterMarker(marker, uint32_t(mLoadedSets.size() - 1)))
                continue;
        }
        const uint32_t modes = GetMarkerCreationModes(marker, nounRecord);
        // Each side places only the markers whose creation modes name it.
        if (!(modes & (mClient ? kCreatedByClient : kCreatedByServer)))
            continue;
        // The spawn point is registered with the simulator in addition to the placement below, not
        // instead of it.
        if (IsTeamSpawnPoint(nounRecord) && mSimulator) {
            float orientation[4];
            QuaternionFromDegrees(orientation, marker.mRotDegrees.x, marker.mRotDegrees.y, marker.mRotDegrees.z);
            const float position[3] = {marker.mPos.x, marker.mPos.y, marker.mPos.z};
            mSimulator->AddSpawnPoint(position, orientation, uint32_t(nounRecord->mSpawnTeamId));
        }
        // These markers get their objects during loading; the others wait as records until a pass
        // reaches them.
        if (mActivationDisabled || IsMarkerAlwaysActive(marker, nounRecord)) {
            if (objects)
                objects->CreateObject(marker, &set, int32_t(i));
            continue;
        }
        cInactiveObject* record = TakeRecord();
        if (!record)
            continue;
        record->mType = cInactiveObject::kMarker;
        record->mMarkerset = &set;
        record->mMarkerIndex = int32_t(i);
        record->mCategory = GetNounCategory(nounRecord);
        const cSphere sphere = GetMarkerBoundingSphere(marker);
        const float centre[3] = {sphere.mCentre.x, sphere.mCentre.y, sphere.mCentre.z};
        // A record without a leaf could not be reached by a query, so it goes straight back to the
        // pool.
        if (!InsertRecordLeaf(*record, centre, sphere.mRadius))
            FreeRecord(*record);
    }
}

void cGameWorld::UnloadLevel()
{
    if (!mLevel)
        return;
    if (mClient)
        OV::AnimatorSystem::FreeAllAnimators();
    mLevel = nullptr;
    mMarkers.clear();
    // The records go back to the pool; their leaves go with the trees below.
    for (uint32_t i = 0; mRecords && mInactiveCount > 0 && i < kInactiveRecords; ++i) {
        cInactiveObject& record = (*mRecords)[i];
        if (!record.mHandle)
            continue;
        record = cInactiveObject{};
        mFreeRecords.push_back(i);
        --mInactiveCount;
    }
    mInactiveCount = 0;
    mReactivation.clear();
    // Objects that outlive the level lose their leaves with the trees.
    if (IObjectManager* objects = mSimulator ? mSimulator->GetOwner() : nullptr) {
        int32_t index = objects->FirstIndex();
        while (cGameObject* object = objects->NextObject(index)) {
            // Cleared so that a later RemoveObject or UpdateObjectBounds does not use a leaf that
            // Clear has dropped.
            object->mWorldLeaf = nullptr;
            object->mInactiveRecord = nullptr;
        }
    }
    if (mActiveTree)
        mActiveTree->Clear();
    if (mInactiveTree && mInactiveTree != mActiveTree)
        mInactiveTree->Clear();
    mLoadedSets.clear();
    // Comes after the clearing above, because markers and records point into the held assets until
    // then.
    ReleaseHolds();
    mInactiveLivingCount = 0;
}

void cGameWorld::ReleaseHolds()
{
    for (OV::cAsset* asset : mHeld)
        --asset->mHolds;
    mHeld.clear();
}

const void* cGameWorld::FindMarker(uint32_t markerId)
{
    const auto found = mMarkers.find(markerId);
    return found == mMarkers.end() ? nullptr : found->second;
}

namespace {

// Picks the client or the general bounding sphere, so that AddObject, UpdateObjectBounds and
// Deactivate measure an object the same way.
cSphere SphereOf(const cGameObject& object, bool client, cGameSimulator* simulator)
{
    IObjectManager* objects = simulator ? simulator->GetOwner() : nullptr;
    const auto* marker = objects ? static_cast<const OV::cTarnMarker*>(objects->GetSourceMarker(object)) : nullptr;
    return client ? GetObjectBoundingSphereClient(object, marker) : GetObjectBoundingSphere(object, marker);
}

} // namespace

void cGameWorld::AddObject(cGameObject& object)
{
    if (!mActiveTree)
        return;
    const cSphere sphere = SphereOf(object, mClient, mSimulator);
    const float centre[3] = {sphere.mCentre.x, sphere.mCentre.y, sphere.mCentre.z};
    object.mWorldLeaf = mActiveTree->Insert(centre, sphere.mRadius, object.mHandle, GetObjectCategory(object.mNoun));
}

void cGameWorld::UpdateObjectBounds(cGameObject& object)
{
    if (!mActiveTree || !object.mWorldLeaf)
        return;
    const cSphere sphere = SphereOf(object, mClient, mSimulator);
    const float centre[3] = {sphere.mCentre.x, sphere.mCentre.y, sphere.mCentre.z};
    mActiveTree->Move(static_cast<SphereTreeNode*>(object.mWorldLeaf), centre, sphere.mRadius);
}

void cGameWorld::UpdateMovedObjects()
{
    IObjectManager* objects = mSimulator ? mSimulator->GetOwner() : nullptr;
    if (!objects)
        return;
    int32_t index = objects->FirstIndex();
    while (cGameObject* object = objects->NextObject(index)) {
        if (!object->mBoundsChanged)
            continue;
        // Cleared even when the object has no leaf; AddObject measures the bounds afresh when it
        // inserts one.
        object->mBoundsChanged = false;
        if (object->mWorldLeaf)
            UpdateObjectBounds(*object);
    }
}

void cGameWorld::RemoveObject(cGameObject& object)
{
    if (object.mWorldLeaf && mActiveTree)
        mActiveTree->Remove(static_cast<SphereTreeNode*>(object.mWorldLeaf));
    // Cleared in every case, so a second call does not remove the leaf twice.
    object.mWorldLeaf = nullptr;
    if (auto* record = static_cast<cInactiveObject*>(object.mInactiveRecord)) {
        FreeRecord(*record);
        object.mInactiveRecord = nullptr;
    }
}

uint32_t cGameWorld::GetObjectsInRadius(const float centre[3], float radius, uint32_t* out, uint32_t maxCount,
                                        uint32_t flags, uint32_t kindMask)
{
    (void)flags;
    return GetObjectsInRadius(centre, radius, out, maxCount, kindMask);
}

uint32_t cGameWorld::GetObjectsInRadius(const float centre[3], float radius, uint32_t* out, uint32_t maxCount,
                                        uint32_t mask)
{
    if (!mActiveTree)
        return 0;
    // A mask of 0 stands for kActiveQueryMask.
    return mActiveTree->QuerySphere(centre, radius, out, maxCount, nullptr, mask ? mask : kActiveQueryMask);
}

uint32_t cGameWorld::GetObjectsAlongLine(const float start[3], const float end[3], uint32_t* out, uint32_t maxCount,
                                         uint32_t mask)
{
    if (!mActiveTree)
        return 0;
    mask = mask ? mask : kActiveQueryMask;
    const float d[3] = {end[0] - start[0], end[1] - start[1], end[2] - start[2]};
    // A NaN length fails the comparison below and an overflowing one fails isfinite, so both take
    // the point query, like a length of zero.
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // No direction to walk: the objects whose spheres hold the start.
    if (!(length > 0.0f) || !std::isfinite(length))
        return mActiveTree->QuerySphere(start, 0.0f, out, maxCount, nullptr, mask);
    // QuerySegment gets a unit direction and a length: from (0, 0, 0) to (3, 0, 4) the length is 5
    // and the direction (0.6, 0, 0.8).
    const float direction[3] = {d[0] / length, d[1] / length, d[2] / length};
    return mActiveTree->QuerySegment(start, direction, out, maxCount, length, mask);
}

bool cGameWorld::WasActivated(const cGameObject& object, uint32_t frames) const
{
    // True only for an object last stamped exactly that many passes ago: with the counter at 10
    // and frames 2, the stamp has to be 8.
    return object.mActivationStamp + frames == mActivationCounter;
}

cInactiveObject* cGameWorld::TakeRecord()
{
    if (!mRecords || mFreeRecords.empty())
        return nullptr;
    const uint32_t index = mFreeRecords.back();
    mFreeRecords.pop_back();
    cInactiveObject& record = (*mRecords)[index];
    record = cInactiveObject{};
    if (++mSerial == 0)
        mSerial = 1;
    // The serial sits above the slot number, which is the index plus 1 so that the low half is not
    // 0: serial 3 and index 4 give 0x00030005.
    record.mHandle = uint32_t(mSerial) << 16 | (index + 1);
    ++mInactiveCount;
    return &record;
}

cInactiveObject* cGameWorld::RecordOfHandle(uint32_t handle)
{
    const uint32_t slot = handle & 0xFFFFu;
    if (!mRecords || slot == 0 || slot > kInactiveRecords)
        return nullptr;
    cInactiveObject& record = (*mRecords)[slot - 1];
    // A freed record has handle 0 and a reused slot gets a new serial, so a stale handle yields
    // null rather than the slot's next user.
    return record.mHandle == handle ? &record : nullptr;
}

const cInactiveObject* cGameWorld::FindInactiveObject(uint32_t handle) const
{
    return const_cast<cGameWorld*>(this)->RecordOfHandle(handle);
}

void cGameWorld::FreeRecord(cInactiveObject& record)
{
    // A handle of 0 marks a record already in the pool; returning here keeps its index from
    // entering the free list twice.
    if (!record.mHandle)
        return;
    if (record.mLeaf && mInactiveTree)
        mInactiveTree->Remove(record.mLeaf);
    // Read before the reset below, which blanks the handle.
    const uint32_t index = (record.mHandle & 0xFFFFu) - 1;
    record = cInactiveObject{};
    mFreeRecords.push_back(index);
    --mInactiveCount;
}

bool cGameWorld::InsertRecordLeaf(cInactiveObject& record, const float centre[3], float radius)
{
    // The leaf carries the handle instead of a pointer, and kInactiveRecord is added to the leaf's
    // mask only; mCategory is left as it was.
    record.mLeaf =
        mInactiveTree ? mInactiveTree->Insert(centre, radius, record.mHandle, record.mCategory | Category::kInactiveRecord)
                      : nullptr;
    return record.mLeaf != nullptr;
}

void cGameWorld::UpdateActivation(const SphereTreePlane planes[6], const float sphereCentre[3], float sphereRadius)
{
    if (!mLevel || !mActiveTree)
        return;
    ++mActivationCounter;
    const uint32_t stamp = mActivationCounter ? mActivationCounter : 1;
    // Kept for Reactivate, which marks the objects it creates with it.
    mStamp = stamp;
    mReactivation.clear();
    IObjectManager* objects = mSimulator ? mSimulator->GetOwner() : nullptr;
    const std::function<cInactiveObject*(uint32_t)> record = [this](uint32_t handle) { return RecordOfHandle(handle); };
    // With one shared tree this block is skipped and the next one does the only walk.
    if (mInactiveTree != mActiveTree) {
        cActivationVisitor volume(stamp, kActiveQueryMask, objects, record, mReactivation);
        mActiveTree->QueryVolumeVisit(planes, volume, kActiveQueryMask);
        // A radius of 0 or less leaves the sphere out, and only the planes count.
        if (sphereRadius > 0.0f) {
            cActivationVisitor sphere(stamp, kActiveSphereMask, objects, record, mReactivation);
            mActiveTree->QuerySphereVisit(sphereCentre, sphereRadius, sphere, kActiveSphereMask);
        }
    }
    {
        cActivationVisitor volume(stamp, kInactiveQueryMask, objects, record, mReactivation);
        mInactiveTree->QueryVolumeVisit(planes, volume, kInactiveQueryMask);
        if (sphereRadius > 0.0f) {
            cActivationVisitor sphere(stamp, kInactiveSphereMask, objects, record, mReactivation);
            mInactiveTree->QuerySphereVisit(sphereCentre, sphereRadius, sphere, kInactiveSphereMask);
        }
    }
    // Reached objects have been stamped by now, so WasActivated can still be asked when activation
    // is disabled.
    if (mActivationDisabled || !objects)
        return;
    // The list may name a record twice only if two passes reached it with different stamps,
    // which one pass cannot; each is re-created once.
    const std::vector<cInactiveObject*> reactivation = mReactivation;
    // Walks a copy, so a change to mReactivation during object creation cannot disturb the loop;
    // the handle test skips a record that was freed while an earlier one was being re-created.
    for (cInactiveObject* r : reactivation)
        if (r->mHandle)
            Reactivate(*r);
    // Runs after the re-creation, whose objects already carry the current stamp and are therefore
    // kept by this sweep.
    int32_t index = objects->FirstIndex();
    while (cGameObject* object = objects->NextObject(index)) {
        if (object->mActivationStamp == stamp)
            continue;
        // On a client, objects whose creation modes include the server are left alone, whatever
        // the pass reached.
        if (mClient && (GetObjectCreationModes(*object) & kCreatedByServer))
            continue;
        Deactivate(*object);
    }
}

void cGameWorld::Deactivate(cGameObject& object)
{
    // Kind 0 keeps the object live and 5 destroys it without a record; 1 is a marker, 2 a
    // switchable, 3 loot, and what remains is a creature.
    const uint32_t kind = GetDeactivationKind(object);
    if (kind == 0)
        return;
    IObjectManager* objects = mSimulator ? mSimulator->GetOwner() : nullptr;
    if (!objects)
        return;
    if (kind != 5) {
        cInactiveObject* record = TakeRecord();
        if (record) {
            record->mCategory = GetObjectCategory(object.mNoun);
            const cSphere objectSphere = SphereOf(object, mClient, mSimulator);
            cSphere sphere = objectSphere;
            if (kind == 1 || kind == 2) {
                record->mType = kind == 1 ? cInactiveObject::kMarker : cInactiveObject::kSwitchable;
                record->mMarkerset = static_cast<const OV::Markerset*>(object.mSourceMarkerset);
                record->mMarkerIndex = object.mMarkerIndex;
                if (kind == 2)
                    record->mSwitchState = object.mInteractableState;
                const auto* marker = static_cast<const OV::cTarnMarker*>(objects->GetSourceMarker(object));
                // Uses the marker's sphere, as LoadMarkerset does, so the leaf has the same bounds
                // as after loading. A switchable keeps the object's own sphere.
                if (kind == 1 && marker)
                    sphere = GetMarkerBoundingSphere(*marker);
            } else {
                record->mType = kind == 3 ? cInactiveObject::kLoot : cInactiveObject::kCreature;
                record->mAsset = object.mNoun;
                std::memcpy(record->mPosition, &object.mPosition, sizeof record->mPosition);
                const OV::cOVQuaternion& q = object.mOrientation;
                record->mOrientation[0] = q.x, record->mOrientation[1] = q.y;
                record->mOrientation[2] = q.z, record->mOrientation[3] = q.w;
                if (kind == 3) {
                    if (const auto* loot = static_cast<const OV::cLootData*>(object.mLootData)) {
                        record->mCrystalLevel = loot->mCrystalLevel;
                        record->mDNAAmount = loot->mDNAAmount;
                        std::memcpy(record->mLootItem, reinterpret_cast<const uint8_t*>(loot) + kLootItemOffset,
                                    kLootItemBytes);
                    }
                } else {
                    // Reactivate puts these values back, so a wounded creature returns with the
                    // hit points it had rather than with full ones.
                    record->mScale = object.mScale;
                    record->mHitPoints = GetHitPoints(&object);
                    record->mCanDropLoot = object.mCanDropLoot;
                    // Saved modifiers come from the ability container, which keeps none yet.
                    if (record->mHitPoints > 0.0f)
                        ++mInactiveLivingCount;
                }
            }
            const float centre[3] = {sphere.mCentre.x, sphere.mCentre.y, sphere.mCentre.z};
            if (!InsertRecordLeaf(*record, centre, sphere.mRadius)) {
                // The count is undone before FreeRecord, which blanks the type and hit points this
                // test reads.
                if (record->mType == cInactiveObject::kCreature && record->mHitPoints > 0.0f)
                    --mInactiveLivingCount;
                FreeRecord(*record);
            }
        }
    }
    // Comes last, because everything above reads from the live object.
    objects->DestroyObject(object.mHandle);
}

void cGameWorld::Reactivate(cInactiveObject& record)
{
    auto* objects = mSimulator ? dynamic_cast<cObjectManager*>(mSimulator->GetOwner()) : nullptr;
    cGameObject* object = nullptr;
    if (objects) {
        switch (record.mType) {
        case cInactiveObject::kMarker:
        case cInactiveObject::kSwitchable:
            // The index was copied from the object, so it is checked against the set before use;
            // when the check fails nothing is created and the record is still freed.
            if (record.mMarkerset && record.mMarkerIndex >= 0 &&
                uint32_t(record.mMarkerIndex) < record.mMarkerset->mMarkersCount) {
                const OV::cTarnMarker& marker = record.mMarkerset->mMarkers.Get()[record.mMarkerIndex];
                object = objects->CreateObject(marker, record.mMarkerset, record.mMarkerIndex);
                if (object && record.mType == cInactiveObject::kSwitchable)
                    SetInteractableState(*object, record.mSwitchState);
            }
            break;
        case cInactiveObject::kLoot:
            object = SpawnGameObject(*objects, record.mAsset, 0, nullptr, record.mPosition, record.mOrientation,
                                     nullptr);
            if (object)
                if (auto* loot = static_cast<OV::cLootData*>(object->mLootData)) {
                    loot->mCrystalLevel = record.mCrystalLevel;
                    loot->mDNAAmount = record.mDNAAmount;
                    std::memcpy(reinterpret_cast<uint8_t*>(loot) + kLootItemOffset, record.mLootItem, kLootItemBytes);
                }
            break;
        case cInactiveObject::kCreature:
            object = SpawnGameObject(*objects, record.mAsset, 0, &record.mScale, record.mPosition,
                                     record.mOrientation, nullptr);
            if (object) {
                // A new combat record starts at full hit points in server mode, so the saved value
                // is written over it.
                if (object->mCombatantData)
                    object->mCombatantData->mHitPoints = record.mHitPoints;
                object->mCanDropLoot = record.mCanDropLoot;
            }
            // Matches the increment in Deactivate and happens even when the spawn gave no object,
            // since the record is freed either way.
            if (record.mHitPoints > 0.0f)
                --mInactiveLivingCount;
            break;
        default:
            break;
        }
    }
    // Without this stamp the sweep in UpdateActivation would take the object for an unreached one
    // in the same pass.
    if (object)
        object->mActivationStamp = mStamp;
    // Comes last, since record is a reference to the pool slot that this call blanks.
    FreeRecord(record);
}

void InstallGameWorlds()
{
    // Registers the factory; a world it returns has no trees or records until Init runs.
    cGameSimulator::SetGameWorldMaker(&MakeGameWorld);
}

} // namespace Gameplay
