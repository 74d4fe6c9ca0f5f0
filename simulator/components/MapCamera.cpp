/*
 * Gives map camera objects a pooled record and takes it back when they go. The record and its
 * object point at each other, and the object's pointer also tells the destroy step whether there
 * is anything to free. Both steps fetch the current pool anew.
 */
#include "simulator/components/MapCamera.h"

#include "simulator/components/LevelComponentSupport.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/GameObject.h"

#include <cstring>

namespace OV {

cComponentPool* cMapCamera::GetPool()
{
    return CurrentComponentPool(kTypeId);
}

bool cMapCamera::OnObjectCreated(cGameObject& object, const void* marker)
{
    if (!ObjectNounTypeIs(object, kTypeId))
        return false;
    cComponentPool* pool = GetPool();
    auto* record = pool ? static_cast<cMapCamera*>(pool->Alloc()) : nullptr;
    if (!record)
        return false;
    const auto* source = static_cast<const cTarnMarker*>(marker);
    // Without a marker or its record, mData stays as the pool handed it out.
    if (const cMapCameraData* data = source ? source->mMapCameraData.Get() : nullptr)
        std::memcpy(&record->mData, data, sizeof record->mData);
    record->mOwner = &object;
    object.mMapCamera = record;
    return true;
}

void cMapCamera::OnObjectDestroyed(cGameObject& object)
{
    if (!object.mMapCamera)
        return;
    if (cComponentPool* pool = GetPool())
        pool->Free(object.mMapCamera);
    // Clearing the pointer makes a second call return at the first check instead of freeing the
    // record twice.
    object.mMapCamera = nullptr;
}

} // namespace OV
