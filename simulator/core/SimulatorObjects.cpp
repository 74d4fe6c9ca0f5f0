// The game-object pool of a simulator, its per-tick activation and expiry passes and the
// gravity step.

#include "simulator/core/GameSimulator.h"

#include "gameplay/IGameWorld.h"
#include "gameplay/IObjectManager.h"
#include "gameplay/SimClock.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetReader.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/ComponentRecords.h"
#include "simulator/core/ComponentRegistration.h"
#include "simulator/core/GameObject.h"
#include "ai/physics/IPhysicsWorld.h"
#include "simulator/core/SimPlayer.h"
#include "simulator/core/TarnAStarSystem.h"

#include <cmath>
#include <new>

namespace {

constexpr float kGravityFalloffMin = 1.52587890625e-05f; // 2^-16
constexpr uint32_t kGravityQueryMax = 256;
constexpr uint32_t kGravityQueryFlags = 1;
constexpr uint32_t kGravityQueryKinds = 0x1a;

enum class InteractableKind
{
    Ordinary,
    Door,
    Switch,
    PressureSwitch,
};

InteractableKind KindOf(const OV::Noun* noun)
{
    if (!noun)
        return InteractableKind::Ordinary;
    if (noun->mDoorDef)
        return InteractableKind::Door;
    if (noun->mSwitchDef)
        return InteractableKind::Switch;
    if (noun->mPressureSwitchDef)
        return InteractableKind::PressureSwitch;
    return InteractableKind::Ordinary;
}

// The pool keeps its records side by side: while the walks below look at one object, the
// lines they read of the record 16 slots on are fetched (a hint only; free slots too), far
// enough ahead for the fetch to land before the walk gets there.
constexpr size_t kLookAhead = 16;

template <class... Fields>
inline void FetchAhead(const cGameObject* object, const Fields cGameObject::*... fields)
{
    // Addresses as numbers: the record ahead may lie past the pool, and is never read here.
    const uintptr_t at = reinterpret_cast<uintptr_t>(object);
    const uintptr_t ahead = at + kLookAhead * sizeof(cGameObject);
    (__builtin_prefetch(reinterpret_cast<const void*>(ahead + (reinterpret_cast<uintptr_t>(&(object->*fields)) - at))),
     ...);
}

// An expiry time of 0 never comes; without a branch.
inline bool TimeIsUp(const cGameObject& object, uint64_t now)
{
    return object.mExpiryTimeMs - 1 < now;
}

} // namespace

void cGameSimulator::CreateGameObjectPool()
{
    mObjectPool.Init(sizeof(cGameObject), mClient ? kClientObjectCapacity : kServerObjectCapacity,
                     "OV_Simulator/cObjectPoolT/cGameObject");
    if (mOwner)
        mOwner->RegisterPool(&mObjectPool, &cGameSimulator::AllocGameObject, &cGameSimulator::FreeGameObject);
    ComponentRegistry::CreateAll(mComponentStorage);
}

uint32_t cGameSimulator::AllocGameObject(cObjectPoolT& pool, uint32_t wantedHandle)
{
    const uint32_t handle = wantedHandle ? pool.Alloc(&wantedHandle) : pool.Alloc();
    if (handle == 0)
        return 0;
    auto* object = static_cast<cGameObject*>(pool.At(handle));
    new (&object->mNavigationHandle) cNavigationHandle();
    object->mHandle = handle;
    return handle;
}

void cGameSimulator::FreeGameObject(cObjectPoolT& pool, uint32_t handle)
{
    auto* object = static_cast<cGameObject*>(pool.Find(handle));
    if (!object)
        return;
    object->mNavigationHandle.~cNavigationHandle();
    pool.Free(handle);
}

cGameObject* cGameSimulator::FindObject(uint32_t handle) const
{
    return mOwner ? mOwner->FindObject(handle) : nullptr;
}

cGameObject* cGameSimulator::FindCurrentObject(uint32_t handle)
{
    cGameSimulator* simulator = GetCurrent();
    return simulator && handle ? simulator->FindObject(handle) : nullptr;
}

// Both walks go over the simulator's own pool: the owner keeps every object in the pool it was
// given, and its walk is that pool's (live slots in ascending order; an object destroyed on the
// way is not met again, one made on the way is met when its slot lies ahead).
bool cGameSimulator::UpdateObjectActivation()
{
    if (!mOwner)
        return false;
    // Whether the expiry walk can have anything to do: an object seen here whose time is up or
    // that waits to be destroyed (read off the line the walk reads anyway, at the time the
    // expiry walk goes by), or a change of activation, which calls out and may change anything.
    const uint64_t now = GetTimeMs64();
    bool expiring = false;
    // Stores the new state and moves the object into or out of physics and navigation.
    const auto change = [this, &expiring](cGameObject& object, bool wanted, const OV::Noun* record) {
        expiring = true;
        object.mActivationState = wanted ? 1 : 0;
        if (!wanted) {
            if (mNeighbours.mPhysicsWorld)
                mNeighbours.mPhysicsWorld->RemoveObject(object);
            if (cTarnAStarSystem* astar = GetAStarSystem())
                astar->NotifyCollisionRemoved(object);
            return;
        }
        if (!record || record->mPhysicsType == 0)
            return;
        if (mNeighbours.mPhysicsWorld) {
            mNeighbours.mPhysicsWorld->AddObject(object, record->mPhysicsType, record->mPhysicsKeyKey,
                                                 record->mDensity);
            mNeighbours.mPhysicsWorld->ActivateObject(object);
        }
        if (cTarnAStarSystem* astar = GetAStarSystem())
            astar->NotifyCollisionAdded(object);
    };
    mObjectPool.ForEachUsed([&](void* record) {
        auto* object = static_cast<cGameObject*>(record);
        FetchAhead(object, &cGameObject::mNoun); // the line of every field read here
        expiring |= TimeIsUp(*object, now) | object->mPendingDestroy; // as the expiry walk decides
        if (!object->mNoun) {
            // No noun: an ordinary object, and nothing to lock.
            const bool wanted = object->mbHasCollision;
            if (uint32_t(wanted) != object->mActivationState)
                change(*object, wanted, nullptr);
            return;
        }
        OV::tAssetReader<OV::Noun> noun(object->mNoun);
        const bool door = KindOf(noun.Get()) == InteractableKind::Door;
        const bool wanted = door ? object->mInteractableState > 1 : object->mbHasCollision;
        if (uint32_t(wanted) != object->mActivationState)
            change(*object, wanted, noun.Get());
    });
    return expiring;
}

void cGameSimulator::ExpireObjects()
{
    if (!mOwner)
        return;
    const uint64_t now = GetTimeMs64();
    mObjectPool.ForEachUsed([&](void* record) {
        auto* object = static_cast<cGameObject*>(record);
        FetchAhead(object, &cGameObject::mExpiryTimeMs);
        // The network component only for an object whose time is up (a line of its own).
        if (TimeIsUp(*object, now) && !(mClient && object->mNetworkComponent)) {
            object->mPendingDestroy = true;
            mOwner->DestroyObject(object->mHandle);
        } else if (object->mPendingDestroy) {
            mOwner->DestroyObject(object->mHandle);
        }
    });
}

void cGameSimulator::GravityStep(float dt, uint8_t localPlayerIndex)
{
    mGravityAccumulator += dt;
    if (mGravityAccumulator < kGravityStepSeconds)
        return;
    mGravityAccumulator -= kGravityStepSeconds;
    ++mGravityStepCount;

    if (!mClient) {
        if (auto* pool = cComponentPool::In(mComponentStorage, kLocomotionDataTypeId)) {
            int32_t index = 0;
            while (auto* locomotion = static_cast<cLocomotionData*>(pool->Next(index)))
                locomotion->mExternalForce = {0.0f, 0.0f, 0.0f};
        }
        ApplyGravityForces(nullptr);
        return;
    }
    cSimPlayer* player = FindPlayer(localPlayerIndex);
    cGameObject* creature = player ? FindObject(player->mCurrentCreatureId) : nullptr;
    if (!creature || !creature->mLocomotionData)
        return;
    creature->mLocomotionData->mExternalForce = {0.0f, 0.0f, 0.0f};
    ApplyGravityForces(creature);
}

void cGameSimulator::ApplyGravityForces(cGameObject* onlyTarget)
{
    auto* pool = cComponentPool::In(mComponentStorage, kGravityForceTypeId);
    Gameplay::IGameWorld* world = mNeighbours.mGameWorld;
    if (!pool || !world || !mOwner)
        return;
    uint32_t found[kGravityQueryMax];
    int32_t index = 0;
    while (auto* force = static_cast<cGravityForceRecord*>(pool->Next(index))) {
        if (force->mRadius == 0.0f)
            continue;
        cGameObject* owner = FindObject(force->mOwner);
        if (!owner)
            continue;
        const float ownerFootprint = mOwner->GetFootprintRadius(*owner);
        const float reach = force->mRadius + ownerFootprint;
        const float centre[3] = {owner->mPosition.x, owner->mPosition.y, owner->mPosition.z};
        const uint32_t count =
            world->GetObjectsInRadius(centre, reach, found, kGravityQueryMax, kGravityQueryFlags, kGravityQueryKinds);
        for (uint32_t i = 0; i < count && i < kGravityQueryMax; ++i) {
            cGameObject* target = FindObject(found[i]);
            if (!target || !target->mLocomotionData || target->mTeam == owner->mTeam)
                continue;
            if (onlyTarget && target != onlyTarget)
                continue;
            const float dx = target->mPosition.x - owner->mPosition.x;
            const float dy = target->mPosition.y - owner->mPosition.y;
            const float length = std::sqrt(dx * dx + dy * dy);
            const float inverse = 1.0f / (length + kGravityFalloffMin);
            float gap = length - (mOwner->GetFootprintRadius(*target) + ownerFootprint);
            if (gap < 0.0f)
                gap = 0.0f;
            const float falloff = (force->mRadius - gap) / force->mRadius;
            if (falloff < kGravityFalloffMin)
                continue;
            const float strength = target->mMovementType != 0 ? force->mForce : force->mForceForMover;
            OV::cOVVector3& pushed = target->mLocomotionData->mExternalForce;
            pushed.x += dx * inverse * strength * falloff;
            pushed.y += dy * inverse * strength * falloff;
        }
    }
}

void cGameObject::SetObjectTransform(cGameObject& object, const float position[3], const float orientation[4])
{
    const float oldPosition[3] = {object.mPosition.x, object.mPosition.y, object.mPosition.z};
    const float oldOrientation[4] = {object.mOrientation.x, object.mOrientation.y, object.mOrientation.z,
                                     object.mOrientation.w};
    object.mPosition = {position[0], position[1], position[2]};
    object.mOrientation = {orientation[0], orientation[1], orientation[2], orientation[3]};
    object.mTransformChanged = true;
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    if (!simulator)
        return;
    if (object.mPhysXObjectData)
        if (IPhysicsWorld* physics = cGameSimulator::GetPhysXWorld(simulator))
            physics->SyncActorsToObject(object);
    if (cTarnAStarSystem* astar = simulator->GetAStarSystem())
        astar->NotifyObjectMoved(object, oldPosition, oldOrientation);
}
