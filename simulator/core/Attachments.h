#pragma once
// Attachments of a simulator: up to 128 records, each tying an attached thing (kind 0: a game
// object, whose attachment slot then points at the record) to an owner object with an offset
// transform. Made with the simulator and released at its shutdown. Simulation thread only.

#include "app/kernel/ObjectPool.h"
#include "graphics/core/maths/Transform.h"

#include <cstdint>

class cGameObject;

inline constexpr uint32_t kAttachmentCapacity = 128;
inline constexpr uint32_t kAttachmentObject = 0;

struct cAttachment
{
    uint32_t mHandle; // the pool's
    uint32_t mOwner;
    Transform mOffset;
    uint32_t mKind;
    uint32_t mAttached;
    int32_t mReserved[2]; // -1
};

class cAttachmentGlobals
{
public:
    // False when the pool cannot be made.
    bool Init();
    void Release() { mPool.Release(); }
    cObjectPoolT& Pool() { return mPool; }

private:
    cObjectPoolT mPool;
};

// The new handle, 0 when the pool is full or there is no current simulator.
uint32_t CreateAttachment(uint32_t owner, uint32_t kind, uint32_t attached, const Transform& offset);
cAttachment* FindAttachment(uint32_t handle);
// Clears a kind-0 object's attachment slot, then frees the record; nothing for a stale handle.
void DestroyAttachment(uint32_t handle);
