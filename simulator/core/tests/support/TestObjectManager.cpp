#include "simulator/core/tests/support/TestObjectManager.h"

#include "data/descriptors/tables/DifficultyTuning.h"
#include "gameplay/IGameWorld.h"
#include "gameplay/SimClock.h"
#include "simulator/assets/Asset.h"
#include "simulator/components/TriggerComponent.h"
#include "simulator/core/ComponentRegistration.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/IPhysicsWorld.h"
#include "simulator/core/TarnAStarSystem.h"

#include <cstdio>

namespace SimTest {

void cTestObjectManager::RegisterPool(cObjectPoolT* pool, Gameplay::GameObjectAllocFn create,
                                      Gameplay::GameObjectFreeFn release)
{
    mPool = pool;
    mCreate = create;
    mFree = release;
}

cGameObject* cTestObjectManager::CreateObject(const Gameplay::cObjectCreateRequest& request)
{
    if (!mPool || !mCreate)
        return nullptr;
    const uint32_t handle = mCreate(*mPool, request.mWantedHandle);
    if (handle == 0)
        return nullptr;
    auto* object = static_cast<cGameObject*>(mPool->At(handle));
    object->InitDefaults();
    object->mNoun = request.mNoun;
    object->mPosition = {request.mPosition[0], request.mPosition[1], request.mPosition[2]};
    object->mOrientation = {request.mOrientation[0], request.mOrientation[1], request.mOrientation[2],
                            request.mOrientation[3]};
    object->mScale = request.mScale;
    object->mTeam = request.mTeam;
    object->mbHasCollision = request.mHasCollision;
    object->mbPlayerControlled = request.mPlayerControlled;
    object->mSourceMarkerId = request.mMarkerId;
    mLog.push_back("create " + std::to_string(handle));
    if (mSetUp)
        mSetUp(*object);
    if (mSimulator)
        CreateNounTriggerVolume(*object);
    if (mSimulator) {
        mSimulator->QueueObjectCreatedEvent(*object);
        ComponentRegistry::OnObjectCreated(mSimulator->GetComponentStorage(), *object, request.mCreateData);
        if (request.mNoun) {
            OV::cAssetLock lock;
            const auto* noun = static_cast<const OV::Noun*>(request.mNoun->LockForRead(lock));
            if (noun && noun->mLifetime != 0.0f)
                object->mExpiryTimeMs = mSimulator->GetTimeMs64() + uint64_t(noun->mLifetime * 1000.0f);
            lock.Release();
        }
    }
    return object;
}

void cTestObjectManager::DestroyObject(uint32_t handle)
{
    cGameObject* object = FindObject(handle);
    if (!object)
        return;
    object->mPendingDestroy = true;
    mLog.push_back("destroy " + std::to_string(handle));
    mDestroyed.push_back(handle);
    if (mSimulator) {
        mSimulator->QueueObjectDestroyedEvent(*object);
        ComponentRegistry::OnObjectDestroyed(mSimulator->GetComponentStorage(), *object);
        if (IPhysicsWorld* physics = cGameSimulator::GetPhysXWorld(mSimulator))
            physics->RemoveObject(*object);
        if (cTarnAStarSystem* astar = mSimulator->GetAStarSystem())
            astar->NotifyCollisionRemoved(*object);
    }
    mFree(*mPool, handle);
}

void cTestObjectManager::DestroyAllObjects()
{
    if (!mPool)
        return;
    int32_t index = 0;
    while (cGameObject* object = NextObject(index))
        DestroyObject(object->mHandle);
}

void cTestObjectManager::ReleasePool()
{
    DestroyAllObjects();
    if (mPool) {
        mPool->Clear();
        mPool->Release();
    }
}

cGameObject* cTestObjectManager::FindObject(uint32_t handle)
{
    return mPool ? static_cast<cGameObject*>(mPool->Find(handle)) : nullptr;
}

cGameObject* cTestObjectManager::NextObject(int32_t& index)
{
    return mPool ? static_cast<cGameObject*>(mPool->Next(index)) : nullptr;
}

const void* cTestObjectManager::GetSourceMarker(const cGameObject& object)
{
    Gameplay::IGameWorld* world = mSimulator ? mSimulator->GetGameWorld() : nullptr;
    return world ? world->FindMarker(object.mSourceMarkerId) : nullptr;
}

float cTestObjectManager::GetFootprintRadius(const cGameObject& object)
{
    auto it = mFootprints.find(object.mHandle);
    return it == mFootprints.end() ? 0.0f : it->second;
}

void cTestObjectManager::LobObject(cGameObject& object, const float target[3], float a, float b)
{
    char text[128];
    std::snprintf(text, sizeof text, "lob %u %g %g %g %g %g", object.mHandle, double(target[0]), double(target[1]),
                  double(target[2]), double(a), double(b));
    mLog.push_back(text);
}

cGameObject* cTestObjectManager::Create(float x, float y, float z)
{
    Gameplay::cObjectCreateRequest request;
    request.mPosition[0] = x;
    request.mPosition[1] = y;
    request.mPosition[2] = z;
    return CreateObject(request);
}

} // namespace SimTest
