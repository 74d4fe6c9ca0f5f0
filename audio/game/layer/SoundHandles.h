// The handles of playing sounds and what the audio system keeps per handle.
//
// Three ranges: voice handles 1001..2000 and reserved handles 1..1000 (game thread, marked in
// the active set; reserved ones also in the reserved set) and internal handles 2001..3000
// (audio thread, internal set). Handle 0 means none. A voice handle returns to its ring when its
// sound has ended; a reserved handle when its sound has ended and it was released, in either
// order; an internal handle when its sound-ended record arrives.
#pragma once

#include "audio/game/layer/HandleRing.h"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>

namespace Audio
{

class SoundHandles
{
public:
    static constexpr uint32_t kFirstReserved = 1;
    static constexpr uint32_t kFirstVoice = 1001;
    static constexpr uint32_t kFirstInternal = 2001;

    SoundHandles();

    // Fills the voice and reserved rings in rising order (done when the system starts).
    void FillGameRings();
    // Fills the internal ring (done when the audio thread starts).
    void FillInternalRing();
    // Empties the internal ring and forgets the internal handles in use (shut-down).
    void ClearInternalRing();

    // Each returns the next id of its ring, or 0 when the ring is empty.
    uint32_t AllocateVoiceHandle();
    uint32_t AllocateReservedHandle();
    uint32_t AllocateInternalHandle();
    bool IsHandleActive(uint32_t id) const { return mActive.count(id) != 0; }
    bool IsReserved(uint32_t id) const { return mReserved.count(id) != 0; }

    // Drops the reservation of a handle 1..1000 (others are ignored); the handle goes back to
    // its ring once its sound has ended too. A handle already in its ring stays there once.
    void ReleaseReservedHandle(uint32_t id);
    // Game thread, on the sound-ended notification: forgets the handle's recorded properties,
    // leaves the active set and returns the handle to its ring unless it is still reserved.
    void SoundEnded(uint32_t id);
    // Audio thread, on a sound-ended record of an internal handle.
    void InternalSoundEnded(uint32_t id);

    // The last value recorded for a handle and property id.
    void RecordVoiceProperty(uint32_t handle, uint32_t propertyId, float value);
    bool GetVoiceProperty(uint32_t handle, uint32_t propertyId, float& out) const;

    // Adds delta to a sound id's instance count (an unknown id starts at 0) and returns the
    // new count; a delta of 0 reads it.
    int32_t AddInstanceCount(uint32_t soundId, int32_t delta);
    void ResetInstanceCounts() { mInstanceCounts.clear(); }

    const HandleRing& VoiceRing() const { return mVoiceRing; }
    const HandleRing& ReservedRing() const { return mReservedRing; }
    const HandleRing& InternalRing() const { return mInternalRing; }

private:
    HandleRing mVoiceRing{kFirstVoice};
    HandleRing mReservedRing{kFirstReserved};
    HandleRing mInternalRing{kFirstInternal};
    std::unordered_set<uint32_t> mActive;
    std::unordered_set<uint32_t> mReserved;
    std::unordered_set<uint32_t> mInternal;
    std::unordered_map<uint32_t, std::unordered_map<uint32_t, float>> mVoiceProperties;
    std::unordered_map<uint32_t, int32_t> mInstanceCounts;
};

} // namespace Audio
