#pragma once
// The description of a sound component (component type 5), read by the effects system's
// component descriptions and played by the game's audio, which creates its run-time object.

#include "effects/Description.h"

#include <cstdint>

namespace Plexa
{

class SoundDescription : public cDescription
{
public:
    static constexpr uint32_t kComponentType = 5;

    static constexpr uint32_t kFlagStartA = 0x1; // bits 0 and 1 travel with the start message
    static constexpr uint32_t kFlagStartB = 0x2;
    static constexpr uint32_t kFlagStopMessage = 0x8;
    static constexpr uint32_t kFlagUseOwnerId = 0x10;
    static constexpr uint32_t kFlagsKept = 0x3F;

    uint32_t mFlags = 0;
    uint64_t mSoundId = 0;
    uint32_t mOwnerId = 0;
    float mUpdateInterval = 0.05f; // seconds between position messages; 0 or less: none
    uint32_t mValue3 = 0;
    uint32_t mValue4 = 0;
};

} // namespace Plexa
