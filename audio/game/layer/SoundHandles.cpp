/*
 * Hands out sound handles from three rings and takes each back once nothing uses it. The active,
 * reserved and internal sets record what is in use, and the release paths consult them before
 * pushing an id, so a repeated notification does not put it back twice. Recorded properties live
 * until the sound ends, whereas instance counts are kept per sound id, apart from the handles.
 */
#include "audio/game/layer/SoundHandles.h"

namespace Audio
{

SoundHandles::SoundHandles()
{
    // Sets of up to 1000 ids each: room up front, so inserting a handle does not rehash.
    mActive.reserve(2 * HandleRing::kIds);
    mReserved.reserve(HandleRing::kIds);
    mInternal.reserve(HandleRing::kIds);
    mVoiceProperties.reserve(100);
    mInstanceCounts.reserve(200);
}

void SoundHandles::FillGameRings()
{
    mVoiceRing.Fill();
    mReservedRing.Fill();
}

void SoundHandles::FillInternalRing() { mInternalRing.Fill(); }

void SoundHandles::ClearInternalRing()
{
    mInternalRing.Clear();
    // With the set empty, a late end record for an old internal handle is ignored by
    // InternalSoundEnded.
    mInternal.clear();
}

uint32_t SoundHandles::AllocateVoiceHandle()
{
    const uint32_t id = mVoiceRing.Pop();
    if (id != 0)
        mActive.insert(id);
    return id;
}

uint32_t SoundHandles::AllocateReservedHandle()
{
    const uint32_t id = mReservedRing.Pop();
    if (id != 0)
    {
        mReserved.insert(id);
        mActive.insert(id);
    }
    return id;
}

uint32_t SoundHandles::AllocateInternalHandle()
{
    const uint32_t id = mInternalRing.Pop();
    if (id != 0)
        mInternal.insert(id);
    return id;
}

void SoundHandles::ReleaseReservedHandle(uint32_t id)
{
    if (!mReservedRing.InRange(id))
        return;
    mReserved.erase(id);
    // If the sound of handle 5 ended first, SoundEnded left the handle out because it was
    // reserved, and it goes back here; if it still plays, SoundEnded returns it later.
    if (!IsHandleActive(id))
        mReservedRing.Push(id); // refused when it is already in the ring
}

void SoundHandles::SoundEnded(uint32_t id)
{
    mVoiceProperties.erase(id);
    if (mActive.erase(id) == 0)
        return; // not handed out, or already returned: a repeated end must not enter a ring twice
    if (mVoiceRing.InRange(id))
        mVoiceRing.Push(id);
    else if (mReservedRing.InRange(id) && !IsReserved(id))
        mReservedRing.Push(id);
}

void SoundHandles::InternalSoundEnded(uint32_t id)
{
    if (mInternal.erase(id) != 0)
        mInternalRing.Push(id);
}

void SoundHandles::RecordVoiceProperty(uint32_t handle, uint32_t propertyId, float value)
{
    mVoiceProperties[handle][propertyId] = value;
}

bool SoundHandles::GetVoiceProperty(uint32_t handle, uint32_t propertyId, float& out) const
{
    const auto handleAt = mVoiceProperties.find(handle);
    if (handleAt == mVoiceProperties.end())
        return false;
    const auto valueAt = handleAt->second.find(propertyId);
    if (valueAt == handleAt->second.end())
        return false;
    out = valueAt->second;
    return true;
}

int32_t SoundHandles::AddInstanceCount(uint32_t soundId, int32_t delta)
{
    int32_t& count = mInstanceCounts[soundId];
    // Unsigned addition wraps where signed overflow would be undefined: 3 plus a delta of -1 is 3
    // + 4294967295, which wraps to 2.
    count = int32_t(uint32_t(count) + uint32_t(delta));
    return count;
}

} // namespace Audio
