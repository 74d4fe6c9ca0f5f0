#pragma once
// cCameraComponent: the client-only camera settings of an object whose noun has
// hasCameraComponent: azimuth, elevation, distance, transition rate and duration, copied from
// the marker's cameraComponentData. The element is the reflected 28-byte cCameraComponent
// record (its handle at 0, a word left 0 at 4). Without marker data all five values are 0:
// the record defaults apply only to records read from data.

#include "data/descriptors/tables/LevelCameras.h"

#include <cstdint>

class cGameObject;
class cComponentPool;

namespace OV {

namespace CameraComponent {

inline constexpr uint32_t kTypeId = 0xbe1dbd05u;
inline constexpr uint32_t kCapacity = 32;

// A zero-filled element with its handle; 0 when the pool is full.
uint32_t AllocElement(cComponentPool& pool);
// False for an object that already has one, a noun without hasCameraComponent or a full pool.
bool OnObjectCreated(cGameObject& object, const void* marker);
void OnObjectDestroyed(cGameObject& object);
cComponentPool* GetPool();

} // namespace CameraComponent

} // namespace OV
