/*
 * Keeps the camera settings of an object in a pooled record that the object points to from its
 * creation, when the marker's values are copied in, until its destruction.
 */
#include "simulator/components/CameraComponent.h"

#include "data/descriptors/tables/LevelMarkers.h"
#include "simulator/components/LevelComponentSupport.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/GameObject.h"

namespace OV::CameraComponent {

cComponentPool* GetPool()
{
    return CurrentComponentPool(kTypeId);
}

uint32_t AllocElement(cComponentPool& pool)
{
    auto* record = static_cast<cCameraComponent*>(pool.Alloc());
    return record ? record->mHandle : 0;
}

bool OnObjectCreated(cGameObject& object, const void* marker)
{
    if (object.mCameraComponent || !ObjectNounHasCameraComponent(object))
        return false;
    cComponentPool* pool = GetPool();
    const uint32_t handle = pool ? AllocElement(*pool) : 0;
    // A missing pool, a full one and a handle that finds nothing all end as a null record, so the
    // one test below leaves the object untouched.
    auto* record = handle ? static_cast<cCameraComponent*>(pool->Find(handle)) : nullptr;
    if (!record)
        return false;
    object.mCameraComponent = record;
    const auto* source = static_cast<const cTarnMarker*>(marker);
    if (const cCameraComponentData* data = source ? source->mCameraComponentData.Get() : nullptr)
    {
        record->mAzimuth = data->mAzimuth;
        record->mElevation = data->mElevation;
        record->mDistance = data->mDistance;
        record->mTransitionRate = data->mTransitionRate;
        record->mDuration = data->mDuration;
    }
    return true;
}

void OnObjectDestroyed(cGameObject& object)
{
    if (!object.mCameraComponent)
        return;
    if (cComponentPool* pool = GetPool())
        pool->Free(object.mCameraComponent);
    // Cleared even when no pool is current, so the object keeps no pointer to a freed element and
    // a second call returns early.
    object.mCameraComponent = nullptr;
}

} // namespace OV::CameraComponent
