#pragma once
// Stored game object handles turned back into objects at the moment they are used.

#include <cstdint>

class cGameObject;

// The game object of the handle in the calling thread's current simulator; null for handle 0,
// a stale handle (its slot freed or reused) or no current simulator. No search, no allocation.
cGameObject* ResolveGameObjectHandle(uint32_t handle);
