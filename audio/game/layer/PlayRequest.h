// Audio::PlayRequest: what the audio system decides a sound's start by. FillPlayRequest reads
// it from the sound's property list (flags, distances, the start volume at the listener,
// priority, polyphony, the sample and its kind); CheckVoiceLimits tells whether the sound may
// play within its polyphony and the voice limit of its sample kind's category.
//
// Categories: sample kinds 0 and 4 form category A, kinds 1, 5, 6 and 7 category B; the other
// kinds belong to none. A limit of -1 reads as the largest unsigned value: no limit.
#pragma once

#include <cstdint>

namespace Audio
{

class AudioSystem;
class IPropertyList;

struct PlayRequest
{
    static constexpr uint32_t kBlock = 0xEE8347B0; // "block"

    bool mIs3d = false;
    bool mLooped = false;
    bool mVirtual = false;
    float mMaxDistance = 0.0f;
    float mMinDistance = 0.0f;
    float mStartVolume = 0.0f;
    float mPriority = 1.0f;
    uint32_t mSoundId = 0;
    uint32_t mHandle = 0;
    int32_t mChannelValue = 1;
    uint32_t mSampleId = 0;
    uint32_t mPolyphonyMode = kBlock;
    uint32_t mPlayingInstances = 0;
    uint32_t mPolyphony = 2;
    int32_t mSampleKind = -1;
    uint32_t mCategoryCount = 0;
    uint32_t mCategoryLimit = 0;
    int32_t mSoundType = 0;
    // The game's limit by sound type: its count and limit (-1: none).
    uint32_t mSoundTypeCount = 0;
    int32_t mSoundTypeLimit = -1;
};

// What CheckVoiceLimits answers.
enum VoiceLimitResult : int32_t
{
    kNoCategory = 1,
    kPolyphonyBlocked = 2,
    kLimitReachedLooped = 3,
    kLimitReached = 4,
    kMayPlay = 5,
};

// False for a 3D sound without both distances or a position, and for a 3D one-shot farther than
// its maximum distance from its listener.
bool FillPlayRequest(AudioSystem& system, PlayRequest& request, uint32_t soundId, uint32_t handle,
                     const IPropertyList& list, const float* position);

// The category counts and limits are the system's; the request receives its category's.
int32_t CheckVoiceLimits(AudioSystem& system, PlayRequest& request);

} // namespace Audio
