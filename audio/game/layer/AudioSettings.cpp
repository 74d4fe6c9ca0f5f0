/*
 * Turns configuration data into settings values: the voice limits of two categories for each
 * quality level, and an output mode text into its number as a float.
 */
#include "audio/game/layer/AudioSettings.h"

#include "audio/game/layer/PropertyList.h"

#include <cstring>

namespace Audio
{

namespace
{

constexpr uint32_t kCategoryLimitKeys[2] = {0x4F76ED4A, 0xA6C8BFCC};

} // namespace

void AudioSettings::ReadVoiceLimits(const IPropertyList& configuration)
{
    for (int category = 0; category < 2; ++category)
    {
        uint32_t count = 0;
        const uint32_t* values = nullptr;
        if (!configuration.GetUInt32Array(kCategoryLimitKeys[category], count, values) || count != 3 || !values)
            continue;
        for (int quality = 0; quality < 3; ++quality)
            mCategoryLimitsByQuality[category][quality] = int32_t(values[quality]);
        // At quality level 2 the value at index 1 becomes the current limit. A level outside 1 to
        // 3 still stores the list but leaves the current limit alone.
        if (mQualityLevel >= 1 && mQualityLevel <= 3)
            mCategoryLimits[category] = mCategoryLimitsByQuality[category][mQualityLevel - 1];
    }
}

float OutputModeOfText(const char* text)
{
    static const char* const kModes[] = {"mono", "stereo", "4.0", "5.1"};
    for (int mode = 0; mode < 4; ++mode)
        if (text && std::strcmp(text, kModes[mode]) == 0)
            return float(mode);
    return 1.0f;
}

} // namespace Audio
