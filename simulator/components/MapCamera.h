#pragma once
// cMapCamera: the client-only component of a map camera object (noun type "MapCamera"): a copy
// of the marker's map camera record, which the renderer's heat-map capture reads. A marker
// without the record gives a zero-filled one (an empty name).

#include "data/descriptors/tables/LevelMarkers.h"

#include <cstdint>

class cGameObject;
class cComponentPool;

namespace OV {

struct cMapCamera
{
    static constexpr uint32_t kTypeId = 0xfbfb36d0u;
    static constexpr uint32_t kCapacity = 32;

    uint32_t mHandle;
    cGameObject* mOwner;
    cMapCameraData mData;

    // (object, the marker it comes from or null): true when the object got a record.
    static bool OnObjectCreated(cGameObject& object, const void* marker);
    static void OnObjectDestroyed(cGameObject& object);
    static cComponentPool* GetPool();
};

} // namespace OV
