// The audio system's settings that come from its "system" configuration, each at its default
// until a configuration says otherwise.
#pragma once

#include <cstdint>

namespace Audio
{

class IPropertyList;

struct AudioSettings
{
    static constexpr int32_t kNoLimit = -1;

    bool mStealFlag = true;     // passed to the stop of a stolen sound
    float mMuteFadeTime = 5.0f; // seconds
    uint32_t mStreamCount = 10;
    uint32_t mStreamBufferSize = 128000;
    uint32_t mStreamRequests = 2;
    uint32_t mCacheEvictionSlice = 100; // microseconds
    double mCacheMaxAge = 20.0;         // seconds
    uint64_t mCacheSizeBytes = 100u * 1048576u;
    bool mCacheDisabled = false; // set by the game from its command line, never by a key
    uint32_t mUpdateSlice = 500;       // microseconds
    uint32_t mEventSlice = 500;        // microseconds
    uint32_t mNotificationSlice = 500; // microseconds
    int32_t mQualityLevel = 3;         // 1 to 3
    // Voice limits of the two categories: the current one and one per quality level.
    int32_t mCategoryLimits[2] = {kNoLimit, kNoLimit};
    int32_t mCategoryLimitsByQuality[2][3] = {{kNoLimit, kNoLimit, kNoLimit}, {kNoLimit, kNoLimit, kNoLimit}};

    // Reads the two limit lists; a missing list or one of another length than 3 leaves its
    // category as it is.
    void ReadVoiceLimits(const IPropertyList& configuration);
};

// The output mode of a "dacoutputmode" text: "mono" 0, "stereo" 1, "4.0" 2, "5.1" 3, any other 1.
float OutputModeOfText(const char* text);

} // namespace Audio
